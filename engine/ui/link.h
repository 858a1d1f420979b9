// Anchors that tie every interface component's file into a program that uses UISystem: the
// components register themselves from static initialisers, which a static library would
// otherwise drop when nothing names them.
#pragma once

namespace engine::ui_link {
void rectTransform();
void canvas();
void image();
void text();
void mask();
void button();
void slider();
}  // namespace engine::ui_link
