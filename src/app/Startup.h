#pragma once

#include <memory>

namespace app {
class Form1;
}

#include "engine/PlayerInterface.h"

namespace app {

// On a Wayland session where the user chose no Qt platform, picks X11 (XWayland):
// a skinned window must place itself, which Wayland does not allow. Sets the
// scaling policy for sharp skins. Call before the application object exists.
void choosePlatform();

// Moves the window onto a screen when its stored place is on none.
void keepOnScreen(Form1& window);

// The real engine's player.
std::unique_ptr<engine::PlayerInterface> makePlayer();

}  // namespace app
