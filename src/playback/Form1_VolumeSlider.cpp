// SPDX-License-Identifier: GPL-3.0-or-later
// The volume slider's thumb: every drag step with the left button shows the
// volume in Text6 and sends it to the player, also when it has not changed.
#include "app/Form1.h"
#include "app/Rounding.h"
#include "playback/DisplayText.h"
#include "playback/SliderStep.h"
#include "playback/VolumeScale.h"

namespace app {

void Form1::TransImg14_MouseDown(qint16 button, qint16, float, float y) {
    if (button == 1) vars.VolGrabY = y;
}

void Form1::TransImg14_MouseMove(qint16 button, qint16, float, float y) {
    if (button != 1) return;
    vars.VolTop = playback::sliderStep(TransImg14->Top(), y, vars.VolGrabY,
                                       playback::kVolumeTopmost, playback::kVolumeBottommost);
    TransImg14->setTop(float(vars.VolTop));
    const double volume = playback::volumeAt(TransImg14->Top());
    Text6->setText(playback::decimalText(volume));
    VFmp3player1->SetVolume(toInt16(volume));
}

}  // namespace app
