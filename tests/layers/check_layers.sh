#!/usr/bin/env bash
# Fails unless every include from one of the program's folders to another
# runs down the layers declared in CMakeLists.txt (TARNWICK_FOLDERS, from the
# bottom up, under TARNWICK_SOURCE_ROOT): a folder includes only folders
# declared before it. Folders that include each other, directly or round a
# ring, are named as such; every folder with sources must be declared.
#   tests/layers/check_layers.sh [repository-root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

# The declaration: "set(TARNWICK_SOURCE_ROOT dir)" and "set(TARNWICK_FOLDERS a b ...)",
# the list possibly over several lines.
if [ ! -f CMakeLists.txt ]; then
  echo "FAIL: no CMakeLists.txt under $root to declare the layers" >&2
  exit 1
fi
src=$(sed -n 's/^ *set(TARNWICK_SOURCE_ROOT  *\([^ )]*\) *).*/\1/p' CMakeLists.txt | head -1)
src=${src:-.}
read -ra layers <<<"$(awk '/^ *set\(TARNWICK_FOLDERS/ { on = 1 } on { print } on && /\)/ { exit }' CMakeLists.txt |
  sed 's/#.*//; s/set(TARNWICK_FOLDERS//; s/)//' | tr '\n' ' ')"
if [ ${#layers[@]} -eq 0 ]; then
  echo "FAIL: CMakeLists.txt declares no layers (set(TARNWICK_FOLDERS ...))" >&2
  exit 1
fi
declare -A rank=()
for i in "${!layers[@]}"; do rank[${layers[i]}]=$i; done
cd "$src"

# Every folder with sources, and one "from to" line for every include that
# crosses from one folder to another.
shopt -s nullglob
files=()
for f in */*.h */*.cpp; do
  case "$f" in tests/* | bench/* | build*) ;; *) files+=("$f") ;; esac
done
status=0
for folder in $(printf '%s\n' "${files[@]}" | cut -d/ -f1 | sort -u); do
  if [ -z "${rank[$folder]+set}" ]; then
    echo "FAIL: $folder/ has sources but is not a declared layer (TARNWICK_FOLDERS in CMakeLists.txt)" >&2
    status=1
  fi
done
edges=$( ( [ ${#files[@]} -gt 0 ] && grep -H -o '^#include "[a-z_]*/[^"]*"' -- "${files[@]}" ) |
  sed -E 's|^([a-z_]+)/[^:]*:#include "([a-z_]+)/.*|\1 \2|' |
  awk '$1 != $2' | sort -u)

if [ -z "$edges" ]; then
  echo "FAIL: no include between folders found under $root/$src" >&2
  exit 1
fi

# tsort reports a cycle on stderr: the usual culprit, named as such.
cycle=$(tsort <<<"$edges" 2>&1 >/dev/null || true)
if [ -n "$cycle" ]; then
  echo "FAIL: the includes between folders run both ways:" >&2
  echo "$cycle" >&2
  while read -r from to; do
    if grep -qx "$to $from" <<<"$edges"; then echo "  $from <-> $to" >&2; fi
  done <<<"$edges"
  exit 1
fi

# Every include must go to a folder declared below the one it is in.
while read -r from to; do
  [ -n "${rank[$from]+set}" ] || continue  # reported above
  if [ -z "${rank[$to]+set}" ]; then
    echo "FAIL: $from/ includes $to/, which is not a declared layer" >&2
    status=1
  elif [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
    echo "FAIL: $from/ includes $to/, which is declared above it" >&2
    status=1
  fi
done <<<"$edges"
[ $status -eq 0 ] || exit 1
echo "layers from the bottom, each including only those before it: ${layers[*]}"
