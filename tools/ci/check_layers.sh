#!/usr/bin/env bash
# The layers, lowest first: engine/ (the platform: no game knowledge), Scripts/ (the game's own
# components: no SDL, no Box2D, no executable), app/ (the executable). An include runs downward
# only; this check fails, naming file and line, on any that runs the other way.
#   tools/ci/check_layers.sh [ROOT]
# The build enforces most of it already (cmake/Layers.cmake: a layer's include path shows
# nothing above it); this check adds what include paths cannot say: the order of the engine's
# modules among themselves, the headers the system's include folder shows to every layer, and
# includes that climb out of their folder with "../". docs/architecture.md draws the map.
set -u
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2
sources=(--include='*.h' --include='*.cpp')
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'

# The engine's modules and the modules each may include, besides itself. A new arrow here is a
# design decision: draw it in docs/architecture.md too.
declare -A may_include=(
    [core]=""
    [storage]="core"
    [prefs]="core storage"
    [physics]="core"
    [audio]="core"
    [tiled]="core"
    [render]="core"
    [ui]="core render"
    [animation]="core render"
    [level]="core render tiled"
    [input]="core render ui"
    [settings]="core input storage"
)
# The one arrow against the order, on purpose: the runtime owns the preference store and
# flushes it at the end of every frame, and the store writes through core's file helpers.
deliberate='^engine/core/runtime\.(h|cpp) -> prefs$'

problems=()

# The engine sees only itself and outside libraries: a quoted include names an engine/ header.
while IFS= read -r hit; do
    [ -n "$hit" ] && problems+=("${hit%%:#*}: the engine includes ${hit#*#include } from a higher layer")
done < <(grep -rnE "${sources[@]}" "${include}\"" engine | grep -vE ':[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"engine/' |
    sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*(.*)$/\1:#include \2/')

# Each engine module includes itself and the modules below it.
while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=$(sed -E 's/.*"engine\/([^/"]+)\/.*/\1/' <<<"$rest")
    module=$(cut -d/ -f2 <<<"$file")
    [ "$target" = "$module" ] && continue
    if [ -z "${may_include[$module]+set}" ]; then
        problems+=("$file:$line: engine/$module is not in the module list of this check (tools/ci/check_layers.sh)")
        continue
    fi
    [[ " ${may_include[$module]} " == *" $target "* ]] && continue
    [[ "$file -> $target" =~ $deliberate ]] && continue
    problems+=("$file:$line: engine/$module includes engine/$target, which is not below it")
done < <(grep -rnoE "${sources[@]}" "${include}\"engine/[^/\"]+/" engine)

# The game's code sees the engine and itself, never the executable, SDL, Box2D or stb.
while IFS= read -r hit; do
    [ -n "$hit" ] && problems+=("${hit%%:#*}: the game's code includes ${hit#*#include } (SDL, Box2D, stb and the executable are out of its reach)")
done < <(grep -rnE "${sources[@]}" "${include}[<\"](SDL[^>\"]*|box2d/[^>\"]*|stb[^>\"]*|app/[^>\"]*)[>\"]" Scripts |
    sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*(.*)$/\1:#include \2/')

# No include climbs out of its folder: "../" would walk around the include paths.
while IFS= read -r hit; do
    [ -n "$hit" ] && problems+=("${hit%%:#*}: ${hit#*:#}: name the header from its layer's root, not with \"../\"")
done < <(grep -rnE "${sources[@]}" "${include}[<\"][^>\"]*\.\./" engine Scripts app tests bench fuzz web 2>/dev/null |
    sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*(include.*)$/\1:#\2/')

if [ ${#problems[@]} -gt 0 ]; then
    printf '%s\n' "${problems[@]}"
    exit 1
fi
echo "layers: every include runs downward"
