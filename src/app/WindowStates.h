// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace app {

// Keeps the window out of task bars and pagers: on X11 it carries the
// skip-taskbar and skip-pager states, written on the window before each map
// (a window manager reads them then) and asked of the window manager once
// mapped (one that rewrote the states at the map gets them back). Elsewhere
// nothing is done.
void keepOffTaskBars(QWidget& window);

}  // namespace app
