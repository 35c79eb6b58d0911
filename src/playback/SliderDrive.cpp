// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/SliderDrive.h"

#include <algorithm>
#include <cmath>

#include "app/Form1.h"
#include "playback/SeekMapping.h"
#include "playback/VolumeScale.h"

namespace playback {

qint32 volumeShown(const app::Form1& form) {
    return form.Text6->Text().toInt();
}

void dragVolumeTo(app::Form1& form, qint32 volume) {
    // One pixel is two volume steps, so an odd volume asks for half a pixel: 75 gives 101 + 25 /
    // 2.0 = 113.5.
    const double top = kVolumeTopmost + (100 - std::clamp(volume, 0, 100)) / 2.0;
    const float from = form.TransImg14->Top();
    form.TransImg14_MouseDown(1, 0, 0, 0);
    // The press was at 0, so the pointer's place is the whole travel: from Top 101 to 126 it is
    // 25.
    form.TransImg14_MouseMove(1, 0, 0, float(top - from));
}

qint32 seekShown(const app::Form1& form) {
    const auto offset = qint32(std::lround(form.TransImg16->Left() - kSeekLeftmost));
    // A thumb at 126 is 50 percent, second 120 of a 240 s track; a length of 0 gives 0.
    return seekTarget(std::clamp(offset, 0, 100), form.vars.TrackLength);
}

void dragSeekTo(app::Form1& form, qint32 seconds) {
    const qint32 length = form.vars.TrackLength;
    if (length <= 0) return;
    // Whole percents only: second 100 of 240 is 41.67, so 42, which seekTarget turns into 101.
    const qint32 percent =
        qint32(std::lround(100.0 * std::clamp(seconds, 0, length) / double(length)));
    const float from = form.TransImg16->Left();
    form.TransImg16_MouseDown(1, 0, 0, 0);
    form.TransImg16_MouseMove(1, 0, float(kSeekLeftmost + percent) - from, 0);
    form.TransImg16_MouseUp(1, 0, 0, 0);
}

namespace {

// The thumb and the seek target as a release at `seconds` leaves them.
void placeFor(app::Form1& form, qint32 seconds) {
    const qint32 length = form.vars.TrackLength;
    // Without a length there is no end to hold to, and the thumb stays put.
    const qint32 target = length > 0 ? std::clamp(seconds, 0, length) : std::max(seconds, 0);
    if (const auto left = seekThumbLeft(target, length)) form.TransImg16->setLeft(*left);
    form.vars.SeekTarget = target;
}

}  // namespace

void seekExactly(app::Form1& form, qint32 seconds) {
    placeFor(form, seconds);
    form.TransImg16_MouseUp(1, 0, 0, 0);
}

void seekExactlyUs(app::Form1& form, qint64 micros) {
    micros = std::max<qint64>(micros, 0);
    // Cut, not rounded: 2'999'999 shows second 2. The cap keeps the narrowing to 32 bits from
    // overflowing.
    placeFor(form, qint32(std::min<qint64>(micros / 1'000'000, INT32_MAX)));
    form.VFmp3player1->SeekExactly(micros);
}

}  // namespace playback
