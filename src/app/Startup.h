// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <memory>

struct xcb_connection_t;

namespace app {
class Form1;
}

#include "engine/PlayerInterface.h"

namespace app {

// On a Wayland session where the user chose no Qt platform, picks X11 (XWayland):
// a skinned window must place itself, which Wayland does not allow. Sets the
// scaling policy for sharp skins. Call before the application object exists.
void choosePlatform();

// Whether the process may open enough files for a start (the display, the
// sound server, the bus, Qt's and GLib's wakeup pipes, the tracks and their
// scans): raises its own limit up to what the system allows when it is short;
// false, with one line on standard error, when even that is too few.
bool enoughFileDescriptors();

// A connection to the X display that the program's window will use, held
// until the application object has its own: an X server with no client left
// resets, and a start that meets the reset is refused. When the platform is
// X11, it waits out such a refusal for a short while; `reached()` is false,
// with a line on standard error, when the display cannot be reached at all.
class DisplayHold {
  public:
    DisplayHold();
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;
    bool reached() const { return reached_; }

  private:
    xcb_connection_t* connection_ = nullptr;
    bool reached_ = true;
};

// Where a window that would open at `window` should open so that it is on a
// screen: where it is when its title bar (the top 20 rows) lies wholly on one
// of `screens`, else at the same offset on `primary`, kept inside it.
QPoint placeOnScreens(const QRect& window, const QList<QRect>& screens, const QRect& primary);

// Moves the window onto a screen when its stored place is on none.
void keepOnScreen(Form1& window);

// The real engine's player.
std::unique_ptr<engine::PlayerInterface> makePlayer();

}  // namespace app
