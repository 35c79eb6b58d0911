// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {

// Lets screen readers tell the skin's buttons and slider thumbs from its
// decorative pictures: a button or slider role by the element's accessible
// name, a graphic otherwise. A button has the press action, a slider a value
// (volume 0 .. 100, seek 0 .. the length in seconds) that acts as a drag to it.
// The top-level is a frame named by its accessible name. Safe to call more than once.
void installSkinAccessibility();

class Form1;
// Tells screen readers each new value of the two sliders as their thumbs move
// (by a drag, the keys, the bus or playback), once per value.
void announceSliderValues(Form1& form);

}  // namespace app
