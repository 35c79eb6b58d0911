// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <optional>

namespace playback {

// The seek thumb's travel: its Left runs from kSeekLeftmost (the start of the
// track) to kSeekRightmost (the end); the offset from the leftmost place, 0 to
// 100, is the share of the track in percent.
inline constexpr qint32 kSeekLeftmost = 76;
inline constexpr qint32 kSeekRightmost = 176;

// The track's length divided by 100, rounded with halves to even. Kept for
// the window's state; the mapping below does not use it: with its rounding the
// groove would span anywhere from two thirds to nearly twice the track, and
// nothing at all for a track of 50 s or less.
qint32 secondsPerPercent(qint32 trackLength);

// The second that a thumb offset of `offset` percent stands for:
// offset x length / 100, rounded with halves to even.
qint32 seekTarget(qint32 offset, qint32 trackLength);

// Where the thumb stands for playback at second `position`:
// kSeekLeftmost + 100 x position / length, held inside the groove. Empty while
// the length is unknown (0): the thumb then stays where it is.
std::optional<float> seekThumbLeft(qint32 position, qint32 trackLength);

}  // namespace playback
