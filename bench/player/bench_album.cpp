// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a folder's tracks one after the other, as the window hands them on, and
// measures what preparing each next file costs: the longest the user-interface
// thread went without running its 1 ms timer in the half second after each
// advance (while the next file is opened, tagged and measured), against the
// longest elsewhere (the machine's own floor); and the silences the output
// played in the middle of the sound (underruns; the tracks are cut from one
// tone, so they hold none). Sound goes to SDL's disk driver (SDL_DISKAUDIOFILE).
//   bench_album FOLDER CAPTURE
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Player.h"

namespace {

// Runs of 16 or more silent frames between the first and the last sound.
int silencesWithin(const QString& capture) {
    QFile file(capture);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    std::vector<float> s(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(s.data(), bytes.constData(), s.size() * sizeof(float));
    std::size_t first = 0, last = s.size() / 2;
    while (first < last && s[2 * first] == 0.0f && s[2 * first + 1] == 0.0f) ++first;
    while (last > first && s[2 * last - 2] == 0.0f && s[2 * last - 1] == 0.0f) --last;
    int runs = 0;
    for (std::size_t i = first, run = 0; i < last; ++i) {
        run = s[2 * i] == 0.0f && s[2 * i + 1] == 0.0f ? run + 1 : 0;
        runs += run == 16;
    }
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_album FOLDER CAPTURE\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QStringList tracks;
    for (const QString& name : folder.entryList({"*.mp3"}, QDir::Files, QDir::Name))
        tracks << folder.filePath(name);
    if (tracks.isEmpty()) return std::fprintf(stderr, "no tracks in %s\n", argv[1]), 2;

    engine::Player player;
    QElapsedTimer clock;
    std::vector<qint64> advancedAt;
    QObject::connect(&player, &engine::PlayerInterface::TrackAdvanced, [&](const QString& path) {
        advancedAt.push_back(clock.nsecsElapsed());
        const qsizetype next = tracks.indexOf(path) + 1;
        player.NextTrackFile(next < tracks.size() ? tracks[next] : QString());
    });
    QObject::connect(&player, &engine::PlayerInterface::TrackEnded, &app, &QCoreApplication::quit);
    qint64 lastTick = -1, worstNear = 0, worstElsewhere = 0;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const bool near = !advancedAt.empty() && now - advancedAt.back() < 500'000'000;
        if (lastTick >= 0)
            (near ? worstNear : worstElsewhere) =
                std::max(near ? worstNear : worstElsewhere, now - lastTick);
        lastTick = now;
    });
    clock.start();
    pulse.start(1);
    player.TrackFile(tracks[0]);
    player.Play();
    player.NextTrackFile(tracks.size() > 1 ? tracks[1] : QString());
    app.exec();
    std::printf(
        "tracks %lld advances %zu ui_longest_gap_after_advance_ms %.1f ui_longest_gap_elsewhere_ms "
        "%.1f silences_within %d seconds %.1f\n",
        static_cast<long long>(tracks.size()), advancedAt.size(), double(worstNear) / 1e6,
        double(worstElsewhere) / 1e6, silencesWithin(QString::fromLocal8Bit(argv[2])),
        double(clock.elapsed()) / 1e3);
    return 0;
}
