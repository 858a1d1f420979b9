// The caption of an options switch, in the player's language.
#pragma once

#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/string_table.h"

/// "On" or "Off" from the string table (the English words where it has none).
inline std::string onOff(engine::Runtime& rt, bool on) {
    return on ? engine::StringTable::textOf(rt, "common.on", "On")
              : engine::StringTable::textOf(rt, "common.off", "Off");
}
