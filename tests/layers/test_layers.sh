#!/usr/bin/env bash
# The folder-layer check passes on the source tree and on a small tree whose
# includes all run down its declared layers, and fails on small trees whose
# folders include each other (directly or round a ring of three), include a
# folder declared above them, or are not declared at all. The developer
# notes' folder table has a row for every declared folder, and the table
# check fails on a tree whose notes leave one out.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/check_layers.sh
status=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! bash "$check" "$here/../.."; then echo "FAIL: the source tree's includes do not run down its layers"; status=1; fi

# tree NAME "layer ..." "from:to" ... : the layers declared from the bottom,
# and folders whose file includes a header of `to`.
tree() {
  local dir=$scratch/$1 layers=$2; shift 2
  mkdir -p "$dir"
  printf 'set(TARNWICK_SOURCE_ROOT .)\nset(TARNWICK_FOLDERS\n  %s)\n' "$layers" >"$dir/CMakeLists.txt"
  for edge in "$@"; do
    local from=${edge%%:*} to=${edge##*:}
    mkdir -p "$dir/$from" "$dir/$to"
    echo "#include \"$to/thing.h\"" >>"$dir/$from/user.cpp"
    touch "$dir/$to/thing.h"
  done
  echo "$dir"
}
# NAME|declared layers|edges|what the failure must say
for case in "pair|low high|low:high high:low|run both ways" \
            "ring|a b c|a:b b:c c:a|run both ways" \
            "upward|low mid high|mid:low low:high|low/ includes high/, which is declared above it" \
            "undeclared|low high|high:low extra:low|extra/ has sources but is not a declared layer"; do
  IFS='|' read -r name layers edges says <<<"$case"
  out=$(bash "$check" "$(tree "$name" "$layers" $edges)" 2>&1)
  if [ $? -eq 0 ] || ! grep -qF "$says" <<<"$out"; then
    echo "FAIL: the $name tree passed the check, or failed without saying '$says': $out"; status=1
  fi
done
if ! bash "$check" "$(tree chain "low mid top" top:mid mid:low top:low)" >/dev/null; then
  echo "FAIL: a tree whose includes all run down its layers failed the check"; status=1
fi

if ! bash "$here/check_folder_table.sh" "$here/../.."; then echo "FAIL: the folder table misses a declared folder"; status=1; fi
# notes TREE ROW... : the tree's doc/HACKING.md with a table row for each folder given.
notes() {
  local dir=$1; shift
  mkdir -p "$dir/doc"
  printf '| Folder | What is in it |\n|---|---|\n' >"$dir/doc/HACKING.md"
  for row in "$@"; do printf '| `%s/` | %s |\n' "$row" "what $row holds" >>"$dir/doc/HACKING.md"; done
}
described=$(tree described "low top" top:low)
notes "$described" low top
if ! bash "$here/check_folder_table.sh" "$described" >/dev/null 2>&1; then
  echo "FAIL: notes with a row for every declared folder failed the table check"; status=1
fi
undescribed=$(tree undescribed "low mid top" top:mid mid:low)
notes "$undescribed" low top
out=$(bash "$here/check_folder_table.sh" "$undescribed" 2>&1)
if [ $? -eq 0 ] || ! grep -qF "no row for mid/" <<<"$out"; then
  echo "FAIL: notes without a row for mid/ passed the table check, or failed without naming it: $out"; status=1
fi
[ $status -eq 0 ] && echo "PASS: folder layers"
exit $status
