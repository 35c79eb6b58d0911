// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace app {
class Form1;
}

namespace playback {

// The sliders driven from the keyboard, the bus or a screen reader: each runs
// the thumb's own handlers, a press, one drag step to the place and (for the
// seek slider) the release, so the thumb, the number and the player end up as
// after a drag by hand.

// The volume shown in the number, 0 .. 100.
qint32 volumeShown(const app::Form1& form);
// Drags the volume thumb to the place for `volume` (held to 0 .. 100; an odd
// volume lands on the even one the thumb's pixel stands for).
void dragVolumeTo(app::Form1& form, qint32 volume);

// The second that the seek thumb stands for now; 0 while the length is unknown.
qint32 seekShown(const app::Form1& form);
// Drags the seek thumb to the percent nearest `seconds` and releases it: the
// player seeks to the second that percent maps to. Nothing while the length is
// unknown.
void dragSeekTo(app::Form1& form, qint32 seconds);
// Seeks to exactly `seconds` (held to the track) and puts the thumb where
// playback there shows it, then releases as the slider does.
void seekExactly(app::Form1& form, qint32 seconds);
// The same to the microsecond (held to 0 and up): the window shows the whole
// second, the player goes to the microsecond.
void seekExactlyUs(app::Form1& form, qint64 micros);

}  // namespace playback
