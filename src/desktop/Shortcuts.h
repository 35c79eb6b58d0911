#pragma once

namespace app {
class Form1;
}

namespace desktop {

class WatchedPlayer;

// The window-wide keys: Space plays or pauses, Ctrl+O chooses a folder,
// Left / Right seek 5 s back / forward, Ctrl+Up / Ctrl+Down move the volume by
// 10, Ctrl+Q closes. Each runs what the skin's button or slider runs. A text
// box with the focus keeps the keys it types with; the list keeps its own.
// Also puts the buttons and sliders in the Tab order after the list.
void installShortcuts(app::Form1& form, const WatchedPlayer& player);

}  // namespace desktop
