#!/usr/bin/env bash
# The folder-layer check passes on the source tree and fails on small trees
# whose folders include each other, directly or round a ring of three.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/check_layers.sh
status=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! bash "$check" "$here/../.."; then echo "FAIL: the source tree's folders include each other"; status=1; fi

# tree NAME "from:to" ... : folders whose first file includes a header of `to`.
tree() {
  local dir=$scratch/$1; shift
  for edge in "$@"; do
    local from=${edge%%:*} to=${edge##*:}
    mkdir -p "$dir/$from" "$dir/$to"
    echo "#include \"$to/thing.h\"" >>"$dir/$from/user.cpp"
    touch "$dir/$to/thing.h"
  done
  echo "$dir"
}
for case in "pair low:high high:low" "ring a:b b:c c:a"; do
  set -- $case
  name=$1; shift
  out=$(bash "$check" "$(tree "$name" "$@")" 2>&1)
  if [ $? -eq 0 ] || ! grep -q "run both ways" <<<"$out"; then
    echo "FAIL: a $name of folders that include each other passed the check"; status=1
  fi
done
if ! bash "$check" "$(tree chain top:mid mid:low top:low)" >/dev/null; then
  echo "FAIL: a tree whose includes all run one way failed the check"; status=1
fi
[ $status -eq 0 ] && echo "PASS: folder layers"
exit $status
