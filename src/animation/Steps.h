// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include "animation/Step.h"

namespace animation {

// The opening: the main-panel chain (Timer1, Timer2, ВыдСоединение2) and the
// tool-panel chain (ВыдвиганиеИнструм), both started with the window.
extern const Step kTimer1;
extern const Step kTimer2;
extern const Step kВыдСоединение2;
extern const Step kВыдвиганиеИнструм;

// The closing: one chain, УбрСоединение2, Timer3, УберИнструм, Timer4; the
// last step unloads the window.
extern const Step kУбрСоединение2;
extern const Step kTimer3;
extern const Step kУберИнструм;
extern const Step kTimer4;

// Every step, the opening's first.
std::span<const Step* const> allSteps();

// What a close press does once the engine is stopped: an opening step still
// running would undo the closing step that moves the same element back, and
// the window would never close, so every opening step is stopped first.
extern const std::span<const Action> kClosePress;

}  // namespace animation
