// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>

namespace app {

// Rounds to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4), the
// rule for every fraction that goes into a whole-number field.
// The default floating-point rounding mode does exactly that.
inline double roundHalfEven(double v) {
    return std::nearbyint(v);
}

inline std::int32_t toInt32(double v) {
    return static_cast<std::int32_t>(roundHalfEven(v));
}
inline std::int16_t toInt16(double v) {
    return static_cast<std::int16_t>(roundHalfEven(v));
}

}  // namespace app
