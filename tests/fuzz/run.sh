#!/usr/bin/env bash
# Builds every fuzz target (tests/fuzz/fuzz_*.cpp) with clang's libFuzzer,
# ASan and UBSan through CMake (TARNWICK_FUZZ, from the library's own
# sources) and runs each for a bounded time from its seed corpus
# (tests/fuzz/corpus/NAME, when there is one). A crash fails the script.
#   tests/fuzz/run.sh [seconds-per-target]   (TARNWICK_WERROR=1: warnings are errors)
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_BUILD:-$root/build-fuzz}
cxx=${CLANGXX:-clang++}
jobs=${JOBS:-4}

mkdir -p "$out"
cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNWICK_FUZZ=ON -DTARNWICK_TESTS=OFF ${TARNWICK_WERROR:+-DTARNWICK_WERROR=ON} >"$out/configure.log" 2>&1 ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out" --target fuzz -j "$jobs"

status=0
shopt -s nullglob
targets=("$out"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then echo "no fuzz target was built in $out/fuzz"; exit 1; fi
for bin in "${targets[@]}"; do
  name=${bin##*/fuzz_}
  work="$out/corpus_$name"
  mkdir -p "$work"
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
  echo "fuzz_$name: ${seconds}s"
  max_len=4096
  # A whole battle's journal (the watch's seeds are journals too).
  case $name in journal | watch) max_len=65536 ;; esac
  if ! "$bin" -max_total_time="$seconds" -max_len=$max_len -timeout=10 -print_final_stats=0 \
       "$work" "${seeds[@]}" >"$out/fuzz_$name.log" 2>&1; then
    echo "fuzz_$name FAILED; see $out/fuzz_$name.log"; tail -40 "$out/fuzz_$name.log"; status=1
  fi
done
exit $status
