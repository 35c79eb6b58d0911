// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/output/AudioOutput.h"

namespace formats {

using engine::AudioFormat;
constexpr AudioFormat kM22{22050, 1}, kM44{44100, 1}, kM48{48000, 1}, kS22{22050, 2},
    kS44{44100, 2}, kS48{48000, 2};
// Every change between these six formats once, either way: 31 tracks.
inline constexpr AudioFormat kEveryChange[] = {
    kM22, kS48, kS44, kS48, kS22, kS48, kM48, kS48, kM44, kS48, kM22, kS44, kS22, kS44, kM48, kS44,
    kM44, kS44, kM22, kS22, kM48, kS22, kM44, kS22, kM22, kM48, kM44, kM48, kM22, kM44, kM22};

}  // namespace formats
