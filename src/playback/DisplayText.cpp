// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/DisplayText.h"

#include <cmath>

namespace playback {

QString decimalText(double value) {
    // Whole numbers go through the integer path so that -0 shows as 0 and no
    // exponent appears for large values.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QString timeText(qint32 seconds) {
    const double minutes = std::trunc(seconds / 60.0);
    const double rest = seconds - 60.0 * minutes;
    return decimalText(minutes) + QLatin1Char(':') + decimalText(rest);
}

}  // namespace playback
