// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/SeekMapping.h"

#include <algorithm>

#include "app/Rounding.h"

namespace playback {

qint32 secondsPerPercent(qint32 trackLength) {
    return app::toInt32(trackLength / 100.0);
}

qint32 seekTarget(qint32 offset, qint32 trackLength) {
    // In double: offset x length can pass the 32-bit range before the division.
    return app::toInt32(double(offset) * double(trackLength) / 100.0);
}

std::optional<float> seekThumbLeft(qint32 position, qint32 trackLength) {
    if (trackLength == 0) return std::nullopt;
    const double left = kSeekLeftmost + 100.0 * position / trackLength;
    return float(std::clamp(left, double(kSeekLeftmost), double(kSeekRightmost)));
}

}  // namespace playback
