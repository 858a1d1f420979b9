#!/usr/bin/env bash
# The layers, lowest first: engine/ (the platform: no game knowledge), Scripts/ (the game's own
# components: no SDL, no Box2D, no executable), app/ (the executable). An include runs downward
# only; this check fails, naming file and line, on any that runs the other way.
#   tools/ci/check_layers.sh [ROOT]
set -u
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2
status=0
report() { echo "$1: $2"; status=1; }

# The engine sees only itself and outside libraries: a quoted include names an engine/ header.
while IFS=: read -r file line text; do
    inc=$(sed -n 's/.*#include *"\([^"]*\)".*/\1/p' <<<"$text")
    [ -z "$inc" ] && continue
    case "$inc" in engine/*) ;; *) report "$file:$line" "the engine includes \"$inc\" from a higher layer" ;; esac
done < <(grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' engine)

# The game's code sees the engine and itself, never the executable, SDL or Box2D.
while IFS=: read -r file line text; do
    if grep -qE '#[[:space:]]*include[[:space:]]*[<"](SDL[^>"]*|box2d/[^>"]*)[>"]' <<<"$text"; then
        report "$file:$line" "the game's code includes a platform library ($(sed 's/.*include *//' <<<"$text"))"
    fi
    if grep -qE '#[[:space:]]*include[[:space:]]*"app/' <<<"$text"; then
        report "$file:$line" "the game's code includes the executable's $(sed 's/.*include *//' <<<"$text")"
    fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' Scripts)

[ $status -eq 0 ] && echo "layers: every include runs downward"
exit $status
