// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "engine/PlayerInterface.h"

// A test double of the engine's player: it records every call, in order, as a
// line ("Play", "Seek 300", "SetVolume 50", "TrackFile /a/b.mp3"); tests raise
// its events by emitting its signals directly. The next files handed over are
// kept apart, in `nexts`, those named ahead in `followings` ("after > path"),
// and what it is told of the displays in `displaysShown`.
class FakePlayer : public engine::PlayerInterface {
  public:
    QStringList calls;
    QStringList nexts;
    QStringList followings;
    QList<bool> displaysShown;

    void TrackFile(const QString& path) override { calls << QStringLiteral("TrackFile ") + path; }
    void Play() override { calls << QStringLiteral("Play"); }
    void Stop() override { calls << QStringLiteral("Stop"); }
    void Pause() override { calls << QStringLiteral("Pause"); }
    void Seek(qint32& seconds) override { calls << QStringLiteral("Seek %1").arg(seconds); }
    void SetVolume(qint16 volume) override { calls << QStringLiteral("SetVolume %1").arg(volume); }
    void NextTrackFile(const QString& path) override { nexts << path; }
    void FollowingTrackFile(const QString& after, const QString& path) override {
        followings << after + QStringLiteral(" > ") + path;
    }
    void setDisplaysShown(bool shown) override { displaysShown << shown; }
};
