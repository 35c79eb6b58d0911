// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QStringView>
#include <optional>

#include "app/FormVars.h"
#include "app/Platform.h"

namespace app {

// The window's place in twips, as the drag step writes it: each field is the
// last value written in the step, or empty when the step did not write it.
struct DragWrites {
    std::optional<float> left, top;
};

// One step of dragging the window by its title bar with the edge magnet.
// `cursor` is the pointer on the desktop in pixels, `screen` the screen the
// magnet works against (its origin need not be 0, 0); the window's size is in
// twips. Updates CursorPos and the Snap flags of `vars`; returns the window's
// new Left and Top in twips of the desktop. Moves with any button state but the
// left button alone write nothing.
DragWrites dragStep(FormVars& vars, QPoint cursor, qint16 button, const ScreenMetrics& screen,
                    float formWidthTwips, float formHeightTwips);

// Whether the window system, not the program, places the windows on the
// platform of this name (Qt's platform name): a Wayland compositor does, and
// there a press on the title bar hands the move to it; the drag step and its
// magnet are for the platforms where the program places its window (X11).
bool compositorPlacesWindows(QStringView platformName);

}  // namespace app
