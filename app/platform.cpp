#include "app/platform.h"

#include "engine/core/runtime.h"

namespace app {

bool installPlatform(engine::Runtime& rt, const Options& options, Platform& out, std::string& error) {
    (void)options;
    (void)error;
    out.applyReplayEvent = [&rt](const ReplayEvent& e) {
        if (e.kind == ReplayEvent::Kind::Quit) rt.application().quit();
    };
    out.pumpEvents = [] { return true; };
    return true;
}

}  // namespace app
