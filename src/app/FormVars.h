// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace app {

// The window's variables, shared by its handlers; all zero at start.
// Booleans are 16-bit: -1 true, 0 false.
struct FormVars {
    struct {
        std::int32_t x = 0, y = 0;
    } CursorPos;
    std::int16_t SnapLeft = 0, SnapTop = 0, SnapRight = 0, SnapBottom = 0;
    std::int16_t GrabX = 0, GrabY = 0;
    float VolGrabY = 0;
    std::int32_t VolTop = 0;
    float SeekGrabX = 0;
    std::int32_t SeekLeft = 0;
    std::int32_t TrackLength = 0;
    std::int32_t SeekTarget = 0;
    std::int32_t SecondsPerPercent = 0;
};

inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

}  // namespace app
