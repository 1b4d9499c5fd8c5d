#!/usr/bin/env bash
# Fails unless doc/HACKING.md's folder table has a row for every layer
# CMakeLists.txt declares, so that a new folder cannot go in undescribed.
#   tests/layers/check_folder_table.sh [repository-root]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/../.." && pwd)}
notes=$root/doc/HACKING.md

# The declared order, as the layer check reads it from CMakeLists.txt.
declared=$(bash "$here/check_layers.sh" "$root" | sed -n 's/^layers from the bottom[^:]*: //p')
src=$(sed -n 's/^ *set(TARNWICK_SOURCE_ROOT  *\([^ )]*\) *).*/\1/p' "$root/CMakeLists.txt" | head -1)
src=${src:-.}
if [ -z "$declared" ]; then
  echo "FAIL: no layers read from $root/CMakeLists.txt" >&2
  exit 1
fi
if [ ! -f "$notes" ]; then
  echo "FAIL: $notes, which describes the folders, is missing" >&2
  exit 1
fi
status=0
for folder in $declared; do
  path=$folder/
  [ "$src" = . ] || path=$src/$folder/
  if ! grep -qF -- "| \`$path\` |" "$notes"; then
    echo "FAIL: doc/HACKING.md's folder table has no row for $path" >&2
    status=1
  fi
done
exit $status
