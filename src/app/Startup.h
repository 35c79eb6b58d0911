#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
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

// Where a window that would open at `window` should open so that it is on a
// screen: where it is when its title bar (the top 20 rows) lies wholly on one
// of `screens`, else at the same offset on `primary`, kept inside it.
QPoint placeOnScreens(const QRect& window, const QList<QRect>& screens, const QRect& primary);

// Moves the window onto a screen when its stored place is on none.
void keepOnScreen(Form1& window);

// The real engine's player.
std::unique_ptr<engine::PlayerInterface> makePlayer();

}  // namespace app
