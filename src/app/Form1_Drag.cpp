// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging the window by its title bar, held flush at the screen's edges.
// Where the compositor places windows (Wayland), it moves this one instead.
#include <QGuiApplication>
#include <QWindow>

#include "app/Form1.h"
#include "app/Rounding.h"
#include "app/WindowDrag.h"

namespace app {

void Form1::TransImg3_MouseDown(qint16 button, qint16, float x, float y) {
    vars.GrabX = toInt16(x);
    vars.GrabY = toInt16(y);
    // The compositor ignores a window's own moves but follows the pointer for
    // it from this press on, until the release.
    if (button == 1 && compositorPlacesWindows(QGuiApplication::platformName()))
        if (QWindow* window = windowHandle()) window->startSystemMove();
}

void Form1::TransImg3_MouseMove(qint16 button, qint16, float, float) {
    if (compositorPlacesWindows(QGuiApplication::platformName())) return;
    const QPoint cursor = GetCursorPos();
    const DragWrites w = dragStep(vars, cursor, button, ScreenAt(cursor), Width(), Height());
    if (w.top) setTop(*w.top);
    if (w.left) setLeft(*w.left);
}

}  // namespace app
