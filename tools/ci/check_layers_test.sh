#!/usr/bin/env bash
# The include-direction check (check_layers.sh) run on small trees, one bad or allowed line
# each: every kind of upward include is caught with its file and line, and the allowed
# arrows pass.
#   tools/ci/check_layers_test.sh
set -u
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | the line written into it | what the check's output holds ("" = the check passes)
cases=(
    'engine/core/object.cpp|#include "engine/core/log.h"|'
    'engine/ui/text.cpp|#include "engine/render/sprite.h"|'
    'engine/core/runtime.cpp|#include "engine/prefs/preference_store.h"|'
    'Scripts/Player/Player.cpp|#include "engine/physics/rigid_body.h"|'
    'engine/core/object.cpp|#include "app/game.h"|engine/core/object.cpp:1: the engine includes "app/game.h"'
    'engine/render/tilemap.h|#include "GameData.h"|engine/render/tilemap.h:1: the engine includes "GameData.h"'
    'engine/render/tilemap.h|#include "engine/physics/collider.h"|engine/render/tilemap.h:1: engine/render includes engine/physics'
    'engine/core/scene.cpp|#include "engine/prefs/preference_store.h"|engine/core/scene.cpp:1: engine/core includes engine/prefs'
    'engine/newmodule/a.cpp|#include "engine/core/log.h"|engine/newmodule is not in the module list'
    'Scripts/GameData.cpp|#include <SDL.h>|Scripts/GameData.cpp:1: the game'"'"'s code includes <SDL.h>'
    'Scripts/Items/Key.cpp|#include <box2d/box2d.h>|Scripts/Items/Key.cpp:1: the game'"'"'s code includes <box2d/box2d.h>'
    'Scripts/Menu/Pause.cpp|#include "app/options.h"|Scripts/Menu/Pause.cpp:1: the game'"'"'s code includes "app/options.h"'
    'app/game.cpp|#include "../engine/core/log.h"|app/game.cpp:1: include "../engine/core/log.h": name the header'
)

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$file")" "$tree/engine/core" "$tree/Scripts" "$tree/app"
    printf '%s\n' "$line" >"$tree/$file"
    output=$(bash "$check" "$tree" 2>&1)
    status=$?
    if [ -z "$expected" ]; then
        if [ $status -ne 0 ]; then
            echo "FAIL: $file: '$line' should pass, the check said: $output"
            failures=$((failures + 1))
        fi
    elif [ $status -ne 1 ] || [[ "$output" != *"$expected"* ]]; then
        echo "FAIL: $file: '$line' should fail with '$expected', the check said ($status): $output"
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] && echo "check_layers: ${#cases[@]} lines judged as expected"
exit $((failures > 0))
