#!/usr/bin/env bash
# The browser build (web/build.sh into build-web/) and its test in headless Chromium, the CTest
# label "web", held against the native headless game of build/.
#
#   tools/ci/web.sh [ctest options]
set -euo pipefail
cd "$(dirname "$0")/../.."

web/build.sh
cmake -S . -B build -DRESOLUTE_WEB_TEST=ON >/dev/null
cmake --build build --target resolute
ctest --test-dir build -L web --output-on-failure "$@"
