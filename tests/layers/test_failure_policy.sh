#!/usr/bin/env bash
# The failure-policy check passes on the source tree and on a small tree that
# keeps the policy, and fails, saying why, on small trees that each break one
# of its rules.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/check_failure_policy.sh
status=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! out=$(bash "$check" "$here/../.." 2>&1); then echo "FAIL: the source tree breaks its failure policy: $out"; status=1; fi

# tree NAME FILE CODE: a tree whose policy names Fault, Rebuild and
# std::invalid_argument, with a main that has its last resort, and CODE in
# src/FILE.
tree() {
  local dir=$scratch/$1
  mkdir -p "$dir/src/system" "$dir/src/program" "$dir/src/$(dirname "$2")"
  printf '%s\n' '// Exceptions: `Fault`; control transfers: `Rebuild`; preconditions' \
    '// throw std::invalid_argument.' '#pragma once' >"$dir/src/system/fault.h"
  printf '%s\n' 'int main() {' '  try {' '    run();' '  } catch (const std::exception& e) {' '    return 70;' \
    '  } catch (...) {' '    return 70;' '  }' '}' >"$dir/src/program/main.cpp"
  printf '%s\n' "$3" >>"$dir/src/$2"
  echo "$dir"
}

good='void f() {
  try {
    g();
  } catch (const Fault&) {
    // catch (...) in a comment is no catch
  } catch (...) {
    if (open) { close(); }
    throw;
  }
  if (bad) throw std::invalid_argument("no");
  throw Fault(kind);
}
struct Rebuild : ControlTransfer {};'
if ! out=$(bash "$check" "$(tree good x/good.cpp "$good")" 2>&1); then
  echo "FAIL: a tree that keeps the policy failed the check: $out"; status=1
fi

# NAME|FILE|CODE|what the failure must say
while IFS='|' read -r name file code says; do
  out=$(bash "$check" "$(tree "$name" "$file" "$(printf '%b' "$code")")" 2>&1)
  if [ $? -eq 0 ] || ! grep -qF "$says" <<<"$out"; then
    echo "FAIL: the $name tree passed the check, or failed without saying '$says': $out"; status=1
  fi
done <<'CASES'
swallow|x/a.cpp|void f() {\n  try {\n    g();\n  } catch (...) {\n  }\n}|x/a.cpp:4: catch (...) that does not throw the exception on
throw-not-last|x/b.h|void f() {\n  try { g(); } catch (...) {\n    if (x) throw;\n    log();\n  }\n}|x/b.h:2: catch (...) that does not throw
std-exception|x/c.cpp|void f() {\n  try { g(); } catch (const std::exception& e) { throw; }\n}|x/c.cpp: catches std::exception
assert|x/d.cpp|#include <cassert>\nvoid f(int s) { assert(s > 0); }|x/d.cpp: uses assert
unnamed-type|x/e.cpp|void f() { throw Surprise{}; }|Surprise is thrown, but the failure policy
unnamed-transfer|x/f.h|struct Jump : ControlTransfer {};|Jump is thrown, but the failure policy
CASES
[ $status -eq 0 ] && echo "PASS: failure policy"
exit $status
