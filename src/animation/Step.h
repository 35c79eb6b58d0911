// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

namespace animation {

// Which position of an element a step moves.
enum class Axis { Left, Top };

// What a step does besides moving: to a timer, an element or the window.
enum class Op { Start, Stop, SetLeft, SetTop, Show, Hide, Unload };

// One action. `target` names a timer (Start, Stop) or an element; `value` is
// the position of SetLeft and SetTop. Unload has no target.
struct Action {
    Op op;
    const char* target = nullptr;
    float value = 0;
};

// An element re-placed on every tick at the leader's position plus `offset`,
// on the leader's axis.
struct Follower {
    const char* element;
    float offset;
};

// One step of an animation chain, driven by a timer of its own. On every tick:
// the per-tick actions, the leader moved by `move`, the followers placed from
// the leader's position as read back, and, once the leader has passed `end`
// (strictly, in the direction of the move), the final actions in order.
struct Step {
    const char* timer;
    const char* leader;
    Axis axis;
    float move;
    float end;
    std::span<const Follower> followers;
    std::span<const Action> everyTick;
    std::span<const Action> finals;
};

}  // namespace animation
