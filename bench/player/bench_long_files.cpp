// SPDX-License-Identifier: GPL-3.0-or-later
// Long files through the whole player, beside a 30-s file, on the player's
// own output (SDL's disk driver when SDL_AUDIODRIVER=disk):
//   Play after Stop: from Play, a second after the first Play and a Stop, to
//     the first sample the device takes;
//   first seek: from Seek, a second later, to the tick that says the new
//     second is heard (the scan has had two seconds to walk the headers);
//   seek at start: the same, asked at once after the first Play, so that it
//     waits for the scan to walk the headers;
//   quit during a scan: how long destroying the player takes 100 ms after
//     Play, while the file's length scan runs.
//   bench_long_files [RUNS]
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchFile.h"
#include "engine/Player.h"
#include "engine/output/SystemOutput.h"

namespace {

const std::string kDir = "/tmp/mp3player-bench";

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

void make(const std::string& path, const std::string& command) {
    if (exists(path)) return;
    if (std::system((command + " && mv '" + path + ".part' '" + path + "'").c_str()) != 0) {
        std::fprintf(stderr, "cannot make %s with sox and lame\n", path.c_str());
        std::exit(2);
    }
}

// 30 s of the same kind of sound as the hour.
std::string thirtySecondFile() {
    const std::string path = kDir + "/vbr-30s-noheader.mp3";
    make(path,
         "sox -n -r 44100 -c 2 -b 16 -t wav - synth 30 pinknoise vol 0.3 synth 30 sine mix "
         "100-3000 2>/dev/null | lame --quiet -V 2 -t - '" +
             path + ".part'");
    return path;
}

// The hour, then ten seconds at 22.05 kHz: the rate changes inside the file,
// so only a whole decode gives its length.
std::string hourWithARateChange(const std::string& hour) {
    const std::string tail = kDir + "/tail-22k.mp3";
    make(tail,
         "sox -n -r 22050 -c 2 -b 16 -t wav - synth 10 sine 440 vol 0.3 2>/dev/null | "
         "lame --quiet -b 64 -t - '" +
             tail + ".part'");
    const std::string path = kDir + "/vbr-60min-ratechange.mp3";
    make(path, "cat '" + hour + "' '" + tail + "' > '" + path + ".part'");
    return path;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double seekMs = 0, playAfterStopMs = 0, seekAtStartMs = 0, quitMs = 0;
};

// From `clock`'s start until a tick says `second` is heard (10 s at most).
double untilTick(QSignalSpy& ticks, QElapsedTimer& clock, int second) {
    while (clock.elapsed() < 10000 &&
           std::none_of(ticks.begin(), ticks.end(),
                        [second](const QList<QVariant>& t) { return t.at(0).toInt() == second; }))
        ticks.wait(1);
    return double(clock.nsecsElapsed()) / 1e6;
}

Figures measure(const std::string& file, int runs) {
    const QString path = QString::fromStdString(file);
    std::vector<double> seeks, plays, seeksAtStart, quits;
    for (int i = 0; i < runs; ++i) {
        auto output = std::make_unique<engine::SystemOutput>();
        engine::SystemOutput* device = output.get();
        auto player = std::make_unique<engine::Player>(std::move(output));
        QSignalSpy ticks(player.get(), &engine::PlayerInterface::PositionTick);
        player->TrackFile(path);
        player->Play();
        QTest::qWait(1000);
        // Play after Stop, from the start.
        player->Stop();
        QTest::qWait(300);
        const std::int64_t before = device->handedFrames();
        QElapsedTimer clock;
        clock.start();
        player->Play();
        while (device->handedFrames() == before && clock.elapsed() < 10000)
            std::this_thread::yield();
        plays.push_back(double(clock.nsecsElapsed()) / 1e6);
        QTest::qWait(1000);
        // The first seek in the file, to the middle of 30 s.
        qint32 target = 15;
        ticks.clear();
        clock.start();
        player->Seek(target);
        seeks.push_back(untilTick(ticks, clock, 15));
        player.reset();
        // A seek asked at once: before the scan has walked the headers.
        player = std::make_unique<engine::Player>();
        QSignalSpy startTicks(player.get(), &engine::PlayerInterface::PositionTick);
        player->TrackFile(path);
        player->Play();
        clock.start();
        player->Seek(target);
        seeksAtStart.push_back(untilTick(startTicks, clock, 15));
        player.reset();
        // Quit while the length scan of a track just opened runs.
        player = std::make_unique<engine::Player>();
        player->TrackFile(path);
        player->Play();
        QTest::qWait(100);
        clock.start();
        player.reset();
        quits.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return {median(seeks), median(plays), median(seeksAtStart), median(quits)};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string hour = sixtyMinuteVbrFile();
    const std::string shortFile = thirtySecondFile();
    const std::string changing = hourWithARateChange(hour);
    const Figures reference = measure(shortFile, runs);
    const char* kLine =
        "%-22s first_seek_ms %6.1f play_after_stop_ms %6.1f seek_at_start_ms %6.1f "
        "quit_during_scan_ms %6.1f";
    std::printf(kLine, "30 s:", reference.seekMs, reference.playAfterStopMs,
                reference.seekAtStartMs, reference.quitMs);
    std::printf("\n");
    for (const auto& [name, file] :
         {std::pair{"60 min:", hour}, std::pair{"60 min, rate changes:", changing}}) {
        const Figures f = measure(file, runs);
        std::printf(kLine, name, f.seekMs, f.playAfterStopMs, f.seekAtStartMs, f.quitMs);
        std::printf("  (x%.2f, x%.2f, x%.2f of 30 s)\n", f.seekMs / reference.seekMs,
                    f.playAfterStopMs / reference.playAfterStopMs,
                    f.seekAtStartMs / reference.seekAtStartMs);
    }
    return 0;
}
