// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A player on fake decoders and a capturing output, with every event it
// raises written down, and readings of the captured index signal.

#include <QSignalSpy>
#include <QStringList>
#include <memory>

#include "FakeTrack.h"
#include "engine/Player.h"

namespace rig {

// A player on a capturing output, with every event it raises written down.
struct Rig {
    explicit Rig(double speed = 4.0, int failures = 0)
        : capture(std::make_shared<fake::Capture>()) {
        capture->failures = failures;
        player = std::make_unique<engine::Player>(
            std::make_unique<fake::CaptureOutput>(capture, speed), source.source());
        using P = engine::PlayerInterface;
        QObject::connect(
            player.get(), &P::TagTexts,
            [this](const QString& title, const QString&, const QString&, const QString&,
                   const QString&, const QString&) { log << "TagTexts:" + title; });
        QObject::connect(player.get(), &P::StreamInfo, [this](qint16 kbps, qint32 hz, qint32 ch) {
            log << QString("StreamInfo:%1,%2,%3").arg(kbps).arg(hz).arg(ch);
        });
        QObject::connect(player.get(), &P::LengthKnown,
                         [this](qint32 s) { log << QString("LengthKnown:%1").arg(s); });
        QObject::connect(player.get(), &P::PositionTick, [this](qint32 s) {
            log << QString("PositionTick:%1").arg(s);
            ticks << s;
        });
        QObject::connect(player.get(), &P::TrackAdvanced, [this](const QString& path) {
            log << "TrackAdvanced:" + path;
            framesAtAdvance << capture->frames();
        });
        QObject::connect(player.get(), &P::TrackEnded, [this] { log << "TrackEnded"; });
        QObject::connect(player.get(), &P::NextTrackRefused,
                         [this](const QString& path) { log << "NextTrackRefused:" + path; });
        QObject::connect(player.get(), &P::TrackRefused, [this] { log << "TrackRefused"; });
    }
    void play(const QString& path) {
        player->TrackFile(path);
        player->Play();
    }
    void seek(int seconds) { player->Seek(seconds); }
    bool heardTheEnd(int lengthSeconds) const {
        return !ticks.isEmpty() && ticks.last() == lengthSeconds && capture->lastLeft() == 0.0f;
    }

    fake::Source source;
    std::shared_ptr<fake::Capture> capture;
    std::unique_ptr<engine::Player> player;
    QStringList log;
    QList<int> ticks;
    QList<std::size_t> framesAtAdvance;  // captured when each TrackAdvanced came
};

// The events of one kind, in order.
inline QStringList eventsOf(const QStringList& log, const QStringList& kinds) {
    QStringList out;
    for (const QString& e : log)
        if (kinds.contains(e.section(':', 0, 0))) out << e;
    return out;
}

// Where the captured index signal does not run on frame after frame: the
// capture positions just after each jump, silent frames skipped.
inline QList<std::size_t> jumpsIn(const std::vector<float>& s) {
    QList<std::size_t> jumps;
    int lastFrame = -1;
    std::size_t lastAt = 0;
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        const int frame = fake::frameOf(s[2 * i], s[2 * i + 1]);
        if (frame < 0) continue;
        if (lastFrame >= 0 && frame != int((lastFrame + (i - lastAt)) % fake::kModulus)) jumps << i;
        lastFrame = frame;
        lastAt = i;
    }
    return jumps;
}

inline int frameAt(const std::vector<float>& s, std::size_t i) {
    return fake::frameOf(s[2 * i], s[2 * i + 1]);
}

}  // namespace rig
