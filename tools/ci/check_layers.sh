#!/usr/bin/env bash
# The layers, lowest first: engine/ (the platform: no game knowledge), Scripts/ (the game's own
# components: no SDL, no Box2D, no executable), app/ (the executable). An include runs downward
# only; this check fails, naming file and line, on any that runs the other way.
#   tools/ci/check_layers.sh [ROOT]
set -u
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2
sources=(--include='*.h' --include='*.cpp')
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'

# The engine sees only itself and outside libraries: a quoted include names an engine/ header.
upward=$(grep -rnE "${sources[@]}" "${include}\"" engine | grep -vE ':[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"engine/' |
    sed 's/^\([^:]*:[0-9]*\):.*include *\(.*\)/\1: the engine includes \2 from a higher layer/')
# The game's code sees the engine and itself, never the executable, SDL or Box2D.
platform=$(grep -rnE "${sources[@]}" "${include}[<\"](SDL[^>\"]*|box2d/[^>\"]*|app/[^>\"]*)[>\"]" Scripts |
    sed 's/^\([^:]*:[0-9]*\):.*include *\(.*\)/\1: the game'"'"'s code includes \2 (SDL, Box2D and the executable are out of its reach)/')

if [ -n "$upward$platform" ]; then
    [ -n "$upward" ] && printf '%s\n' "$upward"
    [ -n "$platform" ] && printf '%s\n' "$platform"
    exit 1
fi
echo "layers: every include runs downward"
