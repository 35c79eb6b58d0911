// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace app {

// Shows where the keyboard focus is once Tab or Shift+Tab has moved it: a
// one-pixel outline in the displays' green just around the focused button,
// thumb or list, following it as it moves. A mouse press anywhere in the
// window takes it away until the keyboard moves the focus again; at start
// nothing is drawn. The outline is a focus frame, so screen readers skip it.
void showKeyboardFocus(QWidget& window);

}  // namespace app
