#!/usr/bin/env bash
# Source-based coverage of the RTU-over-TCP reply reader under the fuzz harness,
# once with every input fed at once (--no-paced-writer: what the harness did
# before it had the paced writer) and once as it is now. Both runs start from
# the seed corpus with the same seed and run for the same time.
#
#   scripts/fuzz-coverage.sh [seconds per run, default 120] [seed, default 1]
#
# Needs clang, llvm-profdata and llvm-cov; builds into ./build-fuzz-cov.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
seed=${2:-1}
build_dir=${BUILD_DIR:-$root/build-fuzz-cov}
work=$build_dir/coverage
fuzzer=$build_dir/bin/fuzz_rtutcpreply
reader=$root/comm/rtutcp/rtutcpreader.cpp

# No compiler cache: its relative paths would hide the sources from llvm-cov.
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCLAMPDESK_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER= \
    "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate" >/dev/null
nice -n 10 cmake --build "$build_dir" --target fuzz_rtutcpreply >/dev/null

rm -rf "$work"
mkdir -p "$work"
declare -A runs
for mode in before after; do
    flag=()
    if [ "$mode" = before ]; then
        flag=(--no-paced-writer)
    fi
    mkdir "$work/$mode"
    if ! LLVM_PROFILE_FILE="$work/$mode.profraw" nice -n 10 "$fuzzer" "${flag[@]}" -seed="$seed" \
        -max_total_time="$seconds" -artifact_prefix="$work/$mode-" "$work/$mode" "$root/tests/rtutcp/fuzz/corpus" \
        >"$work/$mode.log" 2>&1; then
        echo "The $mode run found a fault: see $work/$mode.log" >&2
        exit 1
    fi
    runs[$mode]=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$work/$mode.log")
    llvm-profdata merge -sparse "$work/$mode.profraw" -o "$work/$mode.profdata"
    llvm-cov export -format=lcov -instr-profile="$work/$mode.profdata" "$fuzzer" "$reader" >"$work/$mode.lcov"
done

echo "Reader ($reader), $seconds s per run, seed $seed:"
printf '%-7s %10s %17s %17s %17s\n' mode runs regions lines branches
for mode in before after; do
    llvm-cov report -instr-profile="$work/$mode.profdata" "$fuzzer" "$reader" \
        | awk -v mode="$mode" -v runs="${runs[$mode]}" '$1 ~ /rtutcpreader.cpp$/ {
              printf "%-7s %10s %6d/%-3d %6s %6d/%-3d %6s %6d/%-3d %6s\n", mode, runs,
                  $2 - $3, $2, $4, $8 - $9, $8, $10, $11 - $12, $11, $13 }'
done

# The reader's lines the run without the paced writer never executed: those the
# paced run did ("new") or those neither did ("never"), each with its function.
list_lines() {
    awk -v want="$1" '
        FILENAME == ARGV[1] && /^DA:/ { split(substr($0, 4), da, ","); before[da[1]] = da[2] }
        FILENAME == ARGV[2] && /^DA:/ { split(substr($0, 4), da, ","); after[da[1]] = da[2] }
        FILENAME == ARGV[2] && /^FN:/ { comma = index($0, ","); starts[substr($0, 4, comma - 4)] = substr($0, comma + 1) }
        FILENAME == ARGV[3] {
            if (FNR in starts) function_name = starts[FNR]
            if (!(FNR in before) || before[FNR] != 0) next
            if ((want == "new" && after[FNR] > 0) || (want == "never" && after[FNR] == 0)) {
                if (function_name != shown) print "  " (shown = function_name)
                printf "    %4d  %s\n", FNR, $0
            }
        }' "$work/before.lcov" "$work/after.lcov" "$reader" | c++filt | sed 's/^  [^ :]*\.cpp:/  /'
}
echo
echo "Reached after, not before:"
list_lines new
echo
echo "Reached by neither:"
list_lines never
echo
echo "Line by line: llvm-cov show -show-branches=count -instr-profile=$work/after.profdata $fuzzer $reader"
