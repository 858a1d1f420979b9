#!/usr/bin/env bash
# Builds the libFuzzer targets of the file loaders (build-fuzz/, clang, with address and
# undefined-behaviour checks) and runs each one for a bounded time over its seeds in
# fuzz/corpus/<target>/. Any crash, leak, hang or broken check fails the script; the input that
# did it is kept in build-fuzz/findings/<target>/ and the target's log in build-fuzz/logs/.
#
#   tools/ci/fuzz.sh [target...]        default: every target
#   FUZZ_SECONDS=18   time per target      FUZZ_JOBS=<cores>   targets run side by side
#
# A finding becomes a regression test: copy the input to tests/fixtures/regressions/ and add a
# test that loads it and expects a clean error (see tests/*/reliability/).
set -euo pipefail
cd "$(dirname "$0")/../.."

# 18 s a target keeps the whole run at what it was before the command-line target joined.
seconds="${FUZZ_SECONDS:-18}"
jobs="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cxx="${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}"
cc="${FUZZ_CC:-$(command -v clang-14 || command -v clang || true)}"
if [ -z "$cxx" ] || [ -z "$cc" ]; then
    echo "fuzz.sh: clang is needed (apt-get install clang-14 libclang-rt-14-dev)" >&2
    exit 2
fi

# Line tables are enough for the stacks of a finding, and -O1 keeps the build short. Every
# source is compiled on its own here (no batches), so a library file that leans on an include
# of the file batched before it fails CI.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DRESOLUTE_FUZZ=ON -DRESOLUTE_TESTS=OFF -DRESOLUTE_BENCH=OFF -DRESOLUTE_UNITY=OFF >/dev/null
cmake --build build-fuzz --target fuzz_all -j"$jobs"

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
symbolizer="$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"

mkdir -p build-fuzz/logs
run_target() {
    local t="$1"
    local work="build-fuzz/work/$t" findings="build-fuzz/findings/$t"
    mkdir -p "$work" "$findings"
    # Replay and preference files have words of their own; every other target reads JSON.
    local dict="fuzz/dict/$t.dict"
    [ -f "$dict" ] || dict="fuzz/dict/json.dict"
    # The first folder collects what the run finds; the seeds stay as they are.
    # A fixed seed makes a run explore the same inputs in the same order, so a slower machine
    # tries a prefix of what a faster one tried: CI fails on what the code does, not on luck.
    "./build-fuzz/fuzz/fuzz_$t" -seed="${RESOLUTE_FUZZ_SEED:-1}" -max_total_time="$seconds" \
        -timeout=30 -rss_limit_mb=2560 \
        -print_final_stats=1 -dict="$dict" -artifact_prefix="$findings/" "$work" "fuzz/corpus/$t" \
        >"build-fuzz/logs/$t.log" 2>&1
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
    if [ ! -x "build-fuzz/fuzz/fuzz_$t" ]; then
        echo "fuzz.sh: no target \"$t\"" >&2
        exit 2
    fi
    run_target "$t" &
    pids+=($!)
    names+=("$t")
    # At most `jobs` targets at a time.
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.5; done
done
failed=()
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed+=("${names[$i]}")
done

printf '%-22s %12s %10s %8s\n' target execs exec/s result
for t in "${targets[@]}"; do
    log="build-fuzz/logs/$t.log"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    result=ok
    for f in "${failed[@]}"; do [ "$f" = "$t" ] && result=FAILED; done
    printf '%-22s %12s %10s %8s\n' "$t" "${execs:-?}" "${rate:-?}" "$result"
done
for t in "${failed[@]}"; do
    status=1
    echo
    echo "== fuzz_$t failed; input kept in build-fuzz/findings/$t/:"
    ls build-fuzz/findings/"$t"/ 2>/dev/null || true
    grep -E -A25 "ERROR: |runtime error|contract broken|SUMMARY" "build-fuzz/logs/$t.log" | head -60 || true
done
exit $status
