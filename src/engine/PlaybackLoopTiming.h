// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>

// The playback loop's figures, shared by its parts.
namespace engine {

constexpr int kFadeMs = 5;                  // long enough to make no click, too short to hear
constexpr int kVolumeRampMs = 10;           // a volume drag moves the gain this smoothly
constexpr std::size_t kAheadFrames = 2048;  // decoded ahead: always more than a fade
constexpr std::size_t kPieceFrames = 512;
constexpr std::chrono::milliseconds kQuitDrain{80};  // the fade-out heard before the thread ends
// The longest the thread sleeps while playing: a deep output's refill (half
// of its queue and its server's) comes within it.
constexpr std::chrono::microseconds kLongestWait{400'000};

}  // namespace engine
