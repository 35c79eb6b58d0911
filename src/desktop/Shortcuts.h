// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {
class Form1;
}

namespace desktop {

class WatchedPlayer;

// The window-wide keys: Space plays or pauses, Ctrl+O chooses a folder,
// Left / Right seek 5 s back / forward, Ctrl+Up / Ctrl+Down move the volume by
// 10, Ctrl+S stops, Ctrl+N / Ctrl+P go to the list's next / previous entry,
// Ctrl+Q closes, and the media keys play, pause, stop and go on or back. Each
// runs what the skin's button or slider (or MPRIS) runs. A text box with the
// focus keeps the keys it types with, none of these; the list keeps its own.
// Also puts the buttons and sliders in the Tab order after the list: a focused
// button presses on Space and Return, a focused slider steps by its arrows,
// Page Up / Down, Home and End.
void installShortcuts(app::Form1& form, const WatchedPlayer& player);

}  // namespace desktop
