#!/usr/bin/env bash
# The folder-layer check passes on the source tree and on a small tree whose
# includes all run down its declared layers, and fails on small trees whose
# folders include each other (directly or round a ring of three), include a
# folder declared above them, or are not declared at all.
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
[ $status -eq 0 ] && echo "PASS: folder layers"
exit $status
