// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace playback {

// One drag step of a slider thumb along one axis: the thumb's place plus the
// pointer's travel since the press (pointer minus grab, both in the thumb's
// own pixels), rounded to a whole pixel with halves to even, then held at
// `lo` .. `hi`. The pressed point of the thumb thereby stays under the pointer.
qint32 sliderStep(float current, float pointer, float grab, qint32 lo, qint32 hi);

}  // namespace playback
