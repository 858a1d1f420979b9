/*
 * Fetches the object's RectTransform, adding one stamped with its registry entry when there is
 * none.
 */
#include "engine/ui/graphic.h"

#include "engine/core/registry.h"

namespace engine {

RectTransform& Graphic::rectTransform() {
    if (auto* rt = gameObject().getComponent<RectTransform>()) return *rt;
    auto* rt = gameObject().addComponent<RectTransform>();
    Registry::stamp(*rt, Registry::instance().find("RectTransform"));
    return *rt;
}

}  // namespace engine
