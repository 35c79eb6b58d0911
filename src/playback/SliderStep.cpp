// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/SliderStep.h"

#include "app/Rounding.h"

namespace playback {

qint32 sliderStep(float current, float pointer, float grab, qint32 lo, qint32 hi) {
    double place = app::roundHalfEven(double(current) + double(pointer) - double(grab));
    // Clamped before the conversion, so no pointer far off the screen overflows it.
    if (place <= lo) place = lo;
    if (place >= hi) place = hi;
    return static_cast<qint32>(place);
}

}  // namespace playback
