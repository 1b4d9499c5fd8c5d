#!/usr/bin/env bash
# Builds each fuzz target with clang's libFuzzer (with ASan and UBSan) and
# runs it for a bounded time from its seed corpus. A crash fails the script.
#   tests/fuzz/run.sh [seconds-per-target]
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_BUILD:-$root/build-fuzz}
mkdir -p "$out"
cxx=${CLANGXX:-clang++}
flags=(-std=c++20 -O1 -g -ffp-contract=off -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
       -DTARNWICK_VERSION=\"fuzz\" -I"$root" -I"$root/tests")
sources=()
for f in "$root"/{faults,chance,numbers,console,printer,journal,replay,battle,setup,exchanges,reports,program}/*.cpp; do
  case "$f" in */program/main.cpp|*/console/curses_terminal.cpp) continue ;; esac
  sources+=("$f")
done
# The library once, without libFuzzer's main.
lib="$out/libtarnwick_fuzz.a"
objs=()
for f in "${sources[@]}"; do
  o="$out/$(basename "${f%.cpp}").o"
  "$cxx" "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c "$f" -o "$o"
  objs+=("$o")
done
rm -f "$lib"; ar rcs "$lib" "${objs[@]}"
status=0
for target in number_reader text_reader number_format formatted_fields program key_decoder journal; do
  bin="$out/fuzz_$target"
  "$cxx" "${flags[@]}" "$root/tests/fuzz/fuzz_$target.cpp" "$lib" -o "$bin"
  work="$out/corpus_$target"
  mkdir -p "$work"
  echo "fuzz_$target: ${seconds}s"
  max_len=4096
  [ "$target" == journal ] && max_len=65536 # a whole battle's journal
  if ! "$bin" -max_total_time="$seconds" -max_len=$max_len -timeout=10 -print_final_stats=0 \
       "$work" "$root/tests/fuzz/corpus/$target" >"$out/fuzz_$target.log" 2>&1; then
    echo "fuzz_$target FAILED; see $out/fuzz_$target.log"; tail -40 "$out/fuzz_$target.log"; status=1
  fi
done
exit $status
