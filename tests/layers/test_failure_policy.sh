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

# tree NAME FILE CODE: a tree whose policy names Fault, Rebuild,
# std::invalid_argument and the files x/good.cpp and program/main.cpp, with a
# main that has its last resort, and CODE in src/FILE.
tree() {
  local dir=$scratch/$1
  mkdir -p "$dir/src/system" "$dir/src/program" "$dir/src/$(dirname "$2")"
  printf '%s\n' '// Exceptions: `Fault`, caught in x/good.cpp; control transfers: `Rebuild`;' \
    '// preconditions throw std::invalid_argument; 0 or an errno from x/good.cpp;' \
    '// main (program/main.cpp) catches std::exception.' '#pragma once' >"$dir/src/system/fault.h"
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
// A name is never "", so an empty one is no name.
int closeIt(int fd) { return ::close(fd) == 0 ? 0 : errno; }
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
unnamed-caught|x/good.cpp|void f() {\n  try { g(); } catch (const Surprise&) {\n  }\n}|Surprise is caught, but the failure policy
catch-elsewhere|x/g.cpp|void f() {\n  try { g(); } catch (const Fault&) {\n  }\n}|x/g.cpp: catches an exception, but the failure policy in src/system/fault.h does not name x/g.cpp
errno-elsewhere|x/h.cpp|int f(int fd) {\n  if (::close(fd) != 0) return errno;\n  return 0;\n}|x/h.cpp: returns an errno, but the failure policy
empty-for-none|x/i.h|// The folder, or "" when there is none.\nstd::string folder();|x/i.h: gives "" as none, but the failure policy
stale-path|x/other.cpp|int f();|the failure policy names x/good.cpp, which is not in src/
CASES
[ $status -eq 0 ] && echo "PASS: failure policy"
exit $status
