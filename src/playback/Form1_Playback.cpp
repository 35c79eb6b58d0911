// SPDX-License-Identifier: GPL-3.0-or-later
// The transport buttons and what the player reports: caption, stream figures,
// times, the meters and the scope.
#include "app/Form1.h"
#include "engine/displays/PixelDisplay.h"
#include "playback/DisplayPace.h"
#include "playback/DisplayText.h"
#include "playback/SeekMapping.h"

namespace app {

// The handlers are bound by the window's tables and keep their state in
// FormVars. The player's display pace follows whether the displays can be
// seen; once the handler has fed them, the frame goes to the screen.
void Form1::initPlayback() {
    std::vector<engine::PixelDisplay*> displays;
    for (EngineHost* host : {VFmp3scope1, VFmp3level1, VFmp3level2})
        if (auto* d = qobject_cast<engine::PixelDisplay*>(host->display())) displays.push_back(d);
    auto* pace = new playback::DisplayPace(
        this, std::move(displays),
        [player = VFmp3player1](bool seen) { player->setDisplaysShown(seen); });
    connect(VFmp3player1, &engine::PlayerInterface::VisualData, pace, [pace] { pace->present(); });
    displayPace_ = pace;
}

// The buttons act on any mouse button.
void Form1::TransImg8_MouseDown(qint16, qint16, float, float) {
    VFmp3player1->Play();
}

void Form1::TransImg9_MouseUp(qint16, qint16, float, float) {
    VFmp3scope1->Clear();
    VFmp3level1->Clear();
    VFmp3level2->Clear();
    TransImg16->setLeft(float(playback::kSeekLeftmost));
    VFmp3player1->Stop();
}

void Form1::TransImg10_MouseUp(qint16, qint16, float, float) {
    VFmp3scope1->Clear();
    VFmp3level1->Clear();
    VFmp3level2->Clear();
    VFmp3player1->Pause();
}

void Form1::VFmp3player1_TagTexts(const QString& t1, const QString& t2, const QString&,
                                  const QString&, const QString&, const QString&) {
    Text1->setText(t2 + QStringLiteral(" - ") + t1);
}

void Form1::VFmp3player1_StreamInfo(qint16 first, qint32 second, qint32) {
    Text3->setText(playback::decimalText(first));
    Text4->setText(playback::decimalText(second));
}

void Form1::VFmp3player1_LengthKnown(qint32 seconds) {
    vars.TrackLength = seconds;
    vars.SecondsPerPercent = playback::secondsPerPercent(seconds);
    Text2->setText(playback::timeText(seconds));
}

void Form1::VFmp3player1_PositionTick(qint32 seconds) {
    if (seconds != 0) {
        if (const auto left = playback::seekThumbLeft(seconds, vars.TrackLength))
            TransImg16->setLeft(*left);
    }
    Text5->setText(playback::timeText(seconds));
}

// The last track has been heard to its end: the window rests as after Stop.
void Form1::VFmp3player1_TrackEnded() {
    VFmp3scope1->Clear();
    VFmp3level1->Clear();
    VFmp3level2->Clear();
    TransImg16->setLeft(float(playback::kSeekLeftmost));
}

// Nothing plays: the displays and the seek thumb show it, as after Stop. The
// texts came with the events before this one.
void Form1::VFmp3player1_TrackRefused() {
    VFmp3player1_TrackEnded();
}

void Form1::VFmp3player1_VisualData(qint32 value) {
    VFmp3level1->Feed(value);
    VFmp3level2->Feed(value);
    VFmp3scope1->Feed(value);
}

}  // namespace app
