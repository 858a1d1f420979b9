#!/usr/bin/env bash
# Installs what the build needs (Debian packages), configures and builds, then runs the game
# or the tests.
#   ./setup.sh run [game options]   build and play (headless demo when there is no display)
#   ./setup.sh test                 build and run every test (on CI, CI=true: then also the
#                                   sanitizer build's tests and the bounded fuzz runs)
#   ./setup.sh build                build only
#   ./setup.sh bench [options]      build and measure every shipped level against its budgets
#                                   (bench/level_bench, pinned to one core; prints the table)
#   ./setup.sh soak [options]       build and let a seeded bot play every level for 100,000
#                                   frames (bench/soak; --frames N, --seed S)
#   ./setup.sh web                  build the browser version into build-web/ (web/build.sh)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config git
          libsdl2-dev libbox2d-dev nlohmann-json3-dev libstb-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          tiled xvfb xauth
          python3 python3-numpy python3-pil  # the art and level generators and their check
          desktop-file-utils appstream  # the install test validates the desktop entry and metainfo
          clang-format-14  # the formatting check (House.SourcesFormatted)
          clang-14 libclang-rt-14-dev llvm-14)  # fuzz targets; llvm-14 symbolizes their reports

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build() {
    local jobs
    jobs=$(nproc 2>/dev/null || echo 2)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$jobs"
}

mode="${1:-run}"
[ $# -gt 0 ] && shift
# The browser build installs and builds what it needs by itself (emscripten, no desktop build).
[ "$mode" = web ] && exec web/build.sh "$@"
install_packages
step=$SECONDS
build
[ "$mode" = test ] && echo "build: $((SECONDS - step)) s"
case "$mode" in
    build) ;;
    test)
        export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
        step=$SECONDS
        ctest --test-dir build --output-on-failure -j"$(nproc 2>/dev/null || echo 2)" -LE web "$@"
        echo "tests: $((SECONDS - step)) s"
        if [ "${CI:-}" = "true" ]; then
            step=$SECONDS
            tools/ci/sanitize.sh
            echo "sanitizer build and tests: $((SECONDS - step)) s"
            step=$SECONDS
            tools/ci/fuzz.sh
            echo "fuzzing: $((SECONDS - step)) s"
            step=$SECONDS
            tools/ci/web.sh
            echo "web build and browser test: $((SECONDS - step)) s"
        fi
        ;;
    bench)
        export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
        # One core, away from core 0 where the system's interrupts land; BENCH_CPU picks another.
        cpu="${BENCH_CPU:-$(( $(nproc) > 2 ? 2 : 0 ))}"
        if command -v taskset >/dev/null; then
            exec taskset -c "$cpu" ./build/bench/level_bench "$@"
        fi
        exec ./build/bench/level_bench "$@"
        ;;
    soak)
        export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
        exec ./build/bench/soak "$@"
        ;;
    run)
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
            echo "No display found: playing the built-in demo headless."
            export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
            exec ./build/resolute --headless --demo "$@"
        fi
        exec ./build/resolute "$@"
        ;;
    *)
        echo "usage: $0 [run|test|build|bench|soak|web] [options]" >&2
        exit 2
        ;;
esac
