#!/usr/bin/env bash
# Fails when the includes between the program's folders form a cycle (two
# folders that include each other, directly or through others), so that
# every folder can be read as standing only on the ones below it.
#   tests/layers/check_layers.sh [source-root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

# One "from to" line for every include that crosses from one folder to another.
shopt -s nullglob
files=()
for f in */*.h */*.cpp; do
  case "$f" in tests/* | bench/* | build*) ;; *) files+=("$f") ;; esac
done
edges=$( ( [ ${#files[@]} -gt 0 ] && grep -H -o '^#include "[a-z_]*/[^"]*"' -- "${files[@]}" ) |
  sed -E 's|^([a-z_]+)/[^:]*:#include "([a-z_]+)/.*|\1 \2|' |
  awk '$1 != $2' | sort -u)

if [ -z "$edges" ]; then
  echo "FAIL: no include between folders found under $root" >&2
  exit 1
fi

# tsort reports a cycle on stderr; a clean order means every edge runs one way.
cycle=$(tsort <<<"$edges" 2>&1 >/dev/null || true)
if [ -n "$cycle" ]; then
  echo "FAIL: the includes between folders run both ways:" >&2
  echo "$cycle" >&2
  # Name the pairs that include each other outright, the usual culprit.
  while read -r from to; do
    if grep -qx "$to $from" <<<"$edges"; then echo "  $from <-> $to" >&2; fi
  done <<<"$edges"
  exit 1
fi
echo "folders, each including only those after it: $(tsort <<<"$edges" | tr '\n' ' ')"
