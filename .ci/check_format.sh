#!/usr/bin/env bash
# Checks that every C++ source (or each FILE given) is laid out as
# .clang-format says; names those that are not, and how to mend them.
#   .ci/check_format.sh [FILE...]      (CLANG_FORMAT: the clang-format to use)
set -euo pipefail
cd "$(dirname "$0")/.."

# Versions lay some constructs out differently: the one packages.txt names first.
if [ -z "${CLANG_FORMAT:-}" ]; then
  CLANG_FORMAT=clang-format
  command -v clang-format-14 >/dev/null 2>&1 && CLANG_FORMAT=clang-format-14
fi
command -v "$CLANG_FORMAT" >/dev/null 2>&1 || {
  echo "$CLANG_FORMAT is not installed (see packages.txt, group format)" >&2
  exit 1
}

if [ $# -gt 0 ]; then
  files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
fi

deviating=()
for f in "${files[@]}"; do
  "$CLANG_FORMAT" --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || deviating+=("$f")
done
if [ ${#deviating[@]} -gt 0 ]; then
  echo "${#deviating[@]} of ${#files[@]} files are not laid out as .clang-format says ($("$CLANG_FORMAT" --version)):" >&2
  printf '  %s\n' "${deviating[@]}" >&2
  echo "mend them with: $CLANG_FORMAT -i FILE..." >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
