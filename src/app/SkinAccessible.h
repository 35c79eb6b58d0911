#pragma once

namespace app {

// Lets screen readers tell the skin's buttons and slider thumbs from its
// decorative pictures: a button or slider role by the element's accessible
// name, a graphic otherwise. A button has the press action, a slider a value
// (volume 0 .. 100, seek 0 .. the length in seconds) that acts as a drag to it.
// Safe to call more than once.
void installSkinAccessibility();

}  // namespace app
