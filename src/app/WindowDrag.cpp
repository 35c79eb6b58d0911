// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowDrag.h"

namespace app {

// Works out, in twips, where a window held by its title bar goes at a pointer move, pulling it to
// the screen's edges. dragStep takes the pointer and the grab offset in pixels, leaves the pointer
// and the magnet's flags in FormVars and hands back the new place without moving anything itself.
// The prefix test here tells on which platforms that arithmetic has no use.
bool compositorPlacesWindows(QStringView platformName) {
    // "wayland" and its variants ("wayland-egl", ...).
    return platformName.startsWith(u"wayland");
}

DragWrites dragStep(FormVars& v, QPoint cursor, qint16 button, const ScreenMetrics& screen,
                    float formWidthTwips, float formHeightTwips) {
    DragWrites out;
    v.CursorPos.x = cursor.x();
    v.CursorPos.y = cursor.y();
    if (button != 1) return out;

    const double tx = screen.twipsPerPixelX, ty = screen.twipsPerPixelY;
    // Everything below is relative to the screen's origin, as if it were the only one.
    const std::int32_t cx = v.CursorPos.x - screen.geometry.x();
    const std::int32_t cy = v.CursorPos.y - screen.geometry.y();
    const std::int32_t dx = cx - v.GrabX;
    const std::int32_t dy = cy - v.GrabY;
    const double screenWidthTwips = screen.geometry.width() * tx;
    const double screenHeightTwips = screen.geometry.height() * ty;
    float left = 0, top = 0;
    bool wroteLeft = false, wroteTop = false;

    // At dx = 10 both tests hold and the second wins, so 10 still snaps. A negative dx snaps too,
    // which stops the window at the left edge.
    if (dx >= 10) v.SnapLeft = kFalse;
    if (dx <= 10) {
        left = 0;
        wroteLeft = true;
        v.SnapLeft = kTrue;
    }
    if (dy >= 10) v.SnapTop = kFalse;
    if (dy <= 10) {
        top = 0;
        wroteTop = true;
        v.SnapTop = kTrue;
    }

    // A 1920-pixel screen and a 300-pixel window give R = 1610: from there on the window jumps to
    // 1620. This runs after the left test, so when both hold the right edge wins.
    const double R = screenWidthTwips / tx - formWidthTwips / tx - 10;
    if (R >= dx) v.SnapRight = kFalse;
    if (dx >= R) {
        left = float(screenWidthTwips - formWidthTwips);
        wroteLeft = true;
        v.SnapRight = kTrue;
    }

    const float B = float(formHeightTwips / ty + dy);
    const float L = float(screenHeightTwips / ty - 10);
    // Strict, unlike the right edge: 1080 rows and a height of 200 give L = 1070, so dy = 870
    // stays free and 871 snaps.
    if (B > L) {
        top = float(screenHeightTwips - formHeightTwips);
        wroteTop = true;
        v.SnapBottom = kTrue;
    }
    if (B <= L) v.SnapBottom = kFalse;

    if (!v.SnapTop && !v.SnapBottom) {
        top = float(ty * cy - v.GrabY * ty);
        wroteTop = true;
    }
    if (!v.SnapLeft && !v.SnapRight) {
        left = float(tx * cx - v.GrabX * tx);
        wroteLeft = true;
    }

    // Back to desktop twips: on a screen that starts at pixel 1920, at 15 twips each, a snapped
    // left of 0 becomes 28800.
    if (wroteLeft) out.left = float(left + screen.geometry.x() * tx);
    if (wroteTop) out.top = float(top + screen.geometry.y() * ty);
    return out;
}

}  // namespace app
