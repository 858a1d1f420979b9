// Anchors that tie the input components' files into a program that uses InputSystem: the
// components register themselves from static initialisers, which a static library would
// otherwise drop when nothing names them.
#pragma once

namespace engine::input_link {
void playerInput();
void onScreenButton();
}  // namespace engine::input_link
