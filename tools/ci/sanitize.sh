#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/, no benchmarks) and runs the test suite under them, less its long whole-game
# checks (below): any memory error, leak or undefined behaviour stops the test it happens in
# and fails the script.
#
#   tools/ci/sanitize.sh [ctest options]      e.g. -R Prefs
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs="$(nproc 2>/dev/null || echo 2)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Set before the build too: the test lists are read by running the sanitized test programs.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# -O1 with line tables keeps the build short and the reports readable. The instrumentation
# makes g++ guess wrongly that library values may be used uninitialised: those notes stay off.
flags="-O1 -g1 -Wno-maybe-uninitialized"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
    -DRESOLUTE_SANITIZE=address,undefined -DRESOLUTE_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# The long whole-game checks (every level's replays with each ratio change left out, the whole
# chain from a fresh save, the 30,000-frame soak, the generators) run in the plain suite: under
# the sanitizers they would take most of CI's time over code that the per-level solution flows
# already run here. Any ctest option given replaces this choice.
if [ $# -eq 0 ]; then
    set -- -E '^(LevelNecessity|GameFlow|Soak|Generators)\.'
fi
ctest --test-dir build-asan --output-on-failure -j"$jobs" "$@"
