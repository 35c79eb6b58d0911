// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace app {

// Answers the window code's questions about the desktop from Qt's global state, keeping nothing
// between calls.
QPoint cursorPosition() {
    return QCursor::pos();
}

ScreenMetrics screenAt(QPoint point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    ScreenMetrics metrics;
    // Only the geometry is filled in; both twips factors keep their default of 15.
    metrics.geometry = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    return metrics;
}

bool windowExposed(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    // A widget counts as visible even when minimised or covered, hence the further tests; the
    // handle is null until a native window exists.
    return window.isVisible() && !window.isMinimized() && handle && handle->isExposed();
}

}  // namespace app
