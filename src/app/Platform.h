// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace app {

// The screen as the drag sees it: its place on the desktop in pixels and the
// twips-per-pixel factors (15 at an ordinary density) of the window's units.
struct ScreenMetrics {
    QRect geometry;
    double twipsPerPixelX = 15.0;
    double twipsPerPixelY = 15.0;
};

inline constexpr double kTwipsPerPixel = 15.0;

// The pointer's position on the desktop, in pixels.
QPoint cursorPosition();
// The screen under the point, else the primary screen; an 800 x 600 screen when
// there is none at all.
ScreenMetrics screenAt(QPoint point);
// Whether any of the window can be seen on the screen, as the window system
// reports it: false while it is hidden, minimised, on another desktop or
// fully covered.
bool windowExposed(const QWidget& window);

}  // namespace app
