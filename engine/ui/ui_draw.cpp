// TEMPORARY until the renderer lands
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
namespace engine {
void Image::draw(UIDrawContext&) {}
void Text::draw(UIDrawContext&) {}
void UISystem::connectRenderer() {}
void UISystem::draw() {}
}  // namespace engine
