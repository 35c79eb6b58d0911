// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace playback {

// A number as the displays show it: plain digits, a leading minus sign for a
// negative value, no blank, no group separators, no decimal point for a whole
// number (fractions, which no display gets today, keep up to 15 digits).
QString decimalText(double value);

// Seconds as whole minutes, ":", and the rest, with no leading zeros and no
// hours: 65 -> "1:5", 3600 -> "60:0", -65 -> "-1:-5".
QString timeText(qint32 seconds);

}  // namespace playback
