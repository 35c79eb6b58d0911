// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/VolumeCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kRangeDb = 50.0f;
}

float volumeGain(int volume) {
    volume = std::clamp(volume, 0, 100);
    // The formula below would give -50 dB here, which is quiet but not silent.
    if (volume == 0) return 0.0f;
    const float db = -kRangeDb * float(100 - volume) / 100.0f;
    // Volume 50 gives -25 dB, a gain of about 0.056.
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace engine
