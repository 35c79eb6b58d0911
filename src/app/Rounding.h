#pragma once

#include <cmath>
#include <cstdint>

namespace app {

// Rounds to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4), the
// rule for every fraction that goes into a whole-number field.
inline double roundHalfEven(double v) {
    const double r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
    return r;
}

inline std::int32_t toInt32(double v) {
    return static_cast<std::int32_t>(roundHalfEven(v));
}
inline std::int16_t toInt16(double v) {
    return static_cast<std::int16_t>(roundHalfEven(v));
}

}  // namespace app
