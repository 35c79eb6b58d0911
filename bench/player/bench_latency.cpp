// SPDX-License-Identifier: GPL-3.0-or-later
// Time from Play to the first sample the sound device takes, through the
// player's own output (PulseAudio when a server answers, SDL's driver when
// SDL_AUDIODRIVER names one): the first Play, which opens the device, and then
// warm ones (another track, the device already open). Then, with the queues
// full, from Stop or Pause to the last sample heard, as the device reports it.
//   bench_latency FILE [RUNS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/Player.h"
#include "engine/output/SystemOutput.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_latency FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    auto output = std::make_unique<engine::SystemOutput>();
    engine::SystemOutput* device = output.get();
    engine::Player player(std::move(output));
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const std::int64_t before = device->handedFrames();
        QElapsedTimer clock;
        clock.start();
        player.TrackFile(QString::fromLocal8Bit(argv[1]));
        player.Play();
        while (device->handedFrames() == before && clock.elapsed() < 2000)
            std::this_thread::yield();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        player.Stop();
        // Let the stop fade play out, and the device go idle, before the next run.
        QTest::qWait(20);
        clock.start();
        while (device->Delay() > 0 && clock.elapsed() < 5000) QTest::qWait(5);
        QTest::qWait(20);
    }
    if (std::getenv("BENCH_VERBOSE"))
        for (double m : ms) std::printf("%.2f ", m);
    std::vector<double> warm(ms.begin() + 1, ms.end());
    std::sort(warm.begin(), warm.end());
    std::printf("first_ms %.2f warm_median_ms %.2f warm_max_ms %.2f runs %d\n", ms[0],
                warm[warm.size() / 2], warm.back(), runs);
    std::vector<double> halts[2];
    for (int i = 0; i < runs; ++i) {
        const bool pause = i % 2 == 1;
        player.TrackFile(QString::fromLocal8Bit(argv[1]));
        player.Play();
        QTest::qWait(600);
        QElapsedTimer clock;
        clock.start();
        if (pause)
            player.Pause();
        else
            player.Stop();
        while (device->Delay() > 0 && clock.elapsed() < 2000) std::this_thread::yield();
        halts[pause].push_back(double(clock.nsecsElapsed()) / 1e6);
        player.Stop();
        QTest::qWait(50);
    }
    for (auto& h : halts) std::sort(h.begin(), h.end());
    std::printf(
        "stop_heard_median_ms %.2f stop_heard_max_ms %.2f pause_heard_median_ms %.2f "
        "pause_heard_max_ms %.2f\n",
        halts[0][halts[0].size() / 2], halts[0].back(), halts[1][halts[1].size() / 2],
        halts[1].back());
    return 0;
}
