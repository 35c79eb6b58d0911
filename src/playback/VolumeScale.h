// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace playback {

// The volume thumb's travel: Top kVolumeTopmost is volume 100, each pixel down
// takes 2 off, and kVolumeBottommost is volume 0.
inline constexpr qint32 kVolumeTopmost = 101;
inline constexpr qint32 kVolumeBottommost = 151;

// The volume for a thumb at `top`: the distance of 2 x (top - 101) from 100.
// A whole-pixel top inside the travel gives an even whole number 0 .. 100.
double volumeAt(float top);

}  // namespace playback
