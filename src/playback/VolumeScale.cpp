// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/VolumeScale.h"

#include <cmath>

namespace playback {

double volumeAt(float top) {
    const float d = float((double(top) - kVolumeTopmost) * 2);
    const double fromFull = double(d) - 100;
    // The root of the square drops the sign: top 111 gives 20 - 100, so 80.
    return std::sqrt(fromFull * fromFull);
}

}  // namespace playback
