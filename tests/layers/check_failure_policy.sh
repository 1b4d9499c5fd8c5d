#!/usr/bin/env bash
# Holds the program's sources to the parts of the failure policy (at the top
# of system/fault.h) that a search can check:
# - `catch (...)` only in main's last resort (program/main.cpp), or doing
#   its part and throwing the exception on (its block ends in `throw;`);
# - std::exception caught only in program/main.cpp;
# - no assert: a broken precondition throws;
# - every type thrown or caught, and every ControlTransfer, named in the
#   policy;
# - every file that catches an exception by name, that returns an errno, or
#   whose comments give "" as meaning none, named in the policy (by its
#   path under src/), where it says what that file does;
# - every path the policy names is a file under src/.
#   check_failure_policy.sh ROOT      (ROOT holds src/system/fault.h)
set -uo pipefail
root=${1:?usage: check_failure_policy.sh ROOT}
src=$root/src
policy=$src/system/fault.h
status=0
fail() { echo "$1"; status=1; }

[ -f "$policy" ] || { echo "no failure policy at $policy"; exit 1; }
mapfile -t sources < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)
# The policy: the comment that opens fault.h.
policy_text=$(awk '/^\/\// { print; next } { exit }' "$policy")

for file in "${sources[@]}"; do
  rel=${file#"$root"/}
  # Comments out, so that a comment may speak of what it likes.
  code=$(sed -e 's://.*$::' "$file")

  if [ "$rel" != src/program/main.cpp ] && grep -qF 'catch (...)' <<<"$code"; then
    # Each `catch (...)` block, from its brace to the brace that closes it,
    # must end in `throw;`.
    bad=$(awk '
      { text = text $0 "\n" }
      END {
        line = 1; n = length(text)
        for (at = 1; at <= n; ++at) {
          c = substr(text, at, 1)
          if (c == "\n") { ++line; continue }
          if (substr(text, at, 11) != "catch (...)") continue
          start = line; depth = 0; body = ""
          for (at += 11; at <= n; ++at) {
            c = substr(text, at, 1)
            if (c == "\n") ++line
            if (c == "{") { if (depth++ == 0) continue }
            else if (c == "}" && --depth == 0) break
            if (depth > 0) body = body c
          }
          gsub(/[ \t\n]+/, " ", body)
          if (body !~ /throw; *$/) print start
        }
      }' <<<"$code") || { echo "$rel: the catch check failed to run"; exit 2; }
    for n in $bad; do fail "$rel:$n: catch (...) that does not throw the exception on (only main's last resort may end one)"; done
  fi
  if [ "$rel" != src/program/main.cpp ] && grep -qE 'catch *\( *const +std::exception *&' <<<"$code"; then
    fail "$rel: catches std::exception (only main's last resort may)"
  fi

  if grep -qE '(^|[^_[:alnum:]])assert *\(|#include *<(cassert|assert\.h)>' <<<"$code"; then
    fail "$rel: uses assert (a broken precondition throws std::invalid_argument)"
  fi

  for type in $(grep -oE 'throw +[A-Za-z_][A-Za-z_:]*' <<<"$code" | awk '{ print $2 }' | sort -u) \
              $(grep -oE 'struct +[A-Za-z_]+ *: *(public +)?ControlTransfer' <<<"$code" | awk '{ print $2 }'); do
    grep -qE "(^|[^_[:alnum:]])${type}([^_[:alnum:]]|$)" <<<"$policy_text" ||
      fail "$rel: $type is thrown, but the failure policy in src/system/fault.h does not name it"
  done
  for type in $(grep -oE 'catch *\( *(const +)?[A-Za-z_][A-Za-z_:]*' <<<"$code" | sed -E 's/catch *\( *(const +)?//' | sort -u); do
    grep -qE "(^|[^_[:alnum:]])${type}([^_[:alnum:]]|$)" <<<"$policy_text" ||
      fail "$rel: $type is caught, but the failure policy in src/system/fault.h does not name it"
  done

  # The places the policy names by their path under src/.
  where=${rel#src/}
  named() { grep -qF "$where" <<<"$policy_text"; }
  if grep -qE 'catch *\( *(const +)?[A-Za-z_]' <<<"$code" && ! named; then
    fail "$rel: catches an exception, but the failure policy in src/system/fault.h does not name $where"
  fi
  if grep -qE '(return +|\? *|: *)errno *[;:]' <<<"$code" && ! named; then
    fail "$rel: returns an errno, but the failure policy in src/system/fault.h does not name $where"
  fi
  if grep -E '//' "$file" | grep -qE '"" *(when|for|if|at once)|or ""' && ! named; then
    fail "$rel: gives \"\" as none, but the failure policy in src/system/fault.h does not name $where (it says std::optional)"
  fi
done

# Every place the policy names is there.
for where in $(grep -oE '[a-z_]+/[a-z_]+\.(cpp|h)' <<<"$policy_text" | sort -u); do
  [ -f "$src/$where" ] || fail "src/system/fault.h: the failure policy names $where, which is not in src/"
done
exit $status
