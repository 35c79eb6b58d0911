// SPDX-License-Identifier: GPL-3.0-or-later
// The seek slider's thumb: dragged with the left button, it picks a second of
// the track; any release hands the last pick to the player.
#include "app/Form1.h"
#include "app/Rounding.h"
#include "playback/SeekMapping.h"
#include "playback/SliderStep.h"

namespace app {

void Form1::TransImg16_MouseDown(qint16 button, qint16, float x, float) {
    if (button == 1) vars.SeekGrabX = x;
}

void Form1::TransImg16_MouseMove(qint16 button, qint16, float x, float) {
    if (button != 1) return;
    vars.SeekLeft = playback::sliderStep(TransImg16->Left(), x, vars.SeekGrabX,
                                         playback::kSeekLeftmost, playback::kSeekRightmost);
    TransImg16->setLeft(float(vars.SeekLeft));
    const qint32 offset = toInt32(double(TransImg16->Left()) - playback::kSeekLeftmost);
    vars.SecondsPerPercent = playback::secondsPerPercent(vars.TrackLength);
    vars.SeekTarget = playback::seekTarget(offset, vars.TrackLength);
}

// Also a click without a drag, or with another button, seeks to the last pick.
void Form1::TransImg16_MouseUp(qint16, qint16, float, float) {
    VFmp3player1->Seek(vars.SeekTarget);
}

}  // namespace app
