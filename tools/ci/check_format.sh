#!/usr/bin/env bash
# Every C and C++ file git tracks is formatted as .clang-format says; this check fails, naming
# each file and line that is not (fix with clang-format -i FILE).
#   tools/ci/check_format.sh [ROOT]     (CLANG_FORMAT=... picks the formatter; clang-format-14
#                                        is the one the tree is formatted with)
set -u
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2
formatter="${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format)}"
if [ -z "$formatter" ]; then
    echo "format: no clang-format (apt-get install clang-format-14)" >&2
    exit 2
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "format: $root is not a git checkout" >&2
    exit 2
fi

# One formatter per batch of files; each complaint reads "file:line:col: error: ...".
output=$(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' |
    xargs -0 -r "$formatter" --dry-run --Werror 2>&1)
status=$?
complaints=$(printf '%s\n' "$output" | grep -E '^[^ ]+:[0-9]+:[0-9]+: error' | awk '!seen[$0]++')
# A formatter that fails without a single complaint (a broken .clang-format, a file it cannot
# read) must not pass as clean.
if [ "$status" -ne 0 ] && [ -z "$complaints" ]; then
    printf '%s\n' "$output" | head -n 20 >&2
    echo "format: $formatter failed (exit $status) without naming a place" >&2
    exit 2
fi
if [ -n "$complaints" ]; then
    printf '%s\n' "$complaints"
    echo "format: $(printf '%s\n' "$complaints" | cut -d: -f1 | sort -u | wc -l) file(s) not formatted (clang-format -i FILE)"
    exit 1
fi
echo "format: every C and C++ file is formatted"
