// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace engine {

// The gain for a volume of 0 .. 100 (clamped): 100 is full scale, 0 is silence,
// and each step between is an equal step in loudness (decibels), over a range
// of 50 dB, as the ear hears it.
float volumeGain(int volume);

}  // namespace engine
