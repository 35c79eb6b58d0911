// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include "animation/Step.h"

namespace app {
class Form1;
}

namespace animation {

// Runs one tick of `step` on the window's elements. User-interface thread only.
void tick(app::Form1& form, const Step& step);

// Runs `actions` in order.
void run(app::Form1& form, std::span<const Action> actions);

// Aborts with a message naming the first element or timer that a step names
// and the window does not have: a typo in a table is a broken build, not a
// step that silently does nothing.
void checkNames(const app::Form1& form);

}  // namespace animation
