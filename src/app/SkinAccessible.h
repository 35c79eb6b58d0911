#pragma once

namespace app {

// Lets screen readers tell the skin's buttons and slider thumbs from its
// decorative pictures: a button or slider role by the element's accessible
// name, a graphic otherwise. Safe to call more than once.
void installSkinAccessibility();

}  // namespace app
