// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program: the window with the real engine through SDL's output.
// Measures the time from a track's Click in the list to the first of its
// samples handed to the sound device (the first run opens the device), then
// plays a track for a while with the scope and meters drawing and reports the
// process's peak resident memory. Run it under an X server (xvfb-run), with
// SDL_AUDIODRIVER set to the device to measure (disk or dummy when there is none).
//   bench_click_to_sound FOLDER [RUNS] [PLAY_SECONDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Form1.h"
#include "engine/Player.h"
#include "engine/output/SdlAudioOutput.h"
#include "library/FileList.h"

namespace {

long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [RUNS] [PLAY_SECONDS]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
    const int playSeconds = argc > 3 ? std::atoi(argv[3]) : 10;

    app::SkinTimer::setManualPacing(true);
    auto output = std::make_unique<engine::SdlAudioOutput>();
    engine::SdlAudioOutput* device = output.get();
    app::Form1 form(std::make_unique<engine::Player>(std::move(output)));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    for (bool running = true; running;) {  // the opening, at once
        running = false;
        for (app::SkinTimer* t : form.timers())
            if (t->Enabled()) t->fire(), running = true;
    }
    form.ПУТЬ->setText(folder + "/");
    form.File1->setPath(folder + "/");
    QElapsedTimer wait;
    wait.start();
    while (form.File1->names().isEmpty() && wait.elapsed() < 5000) QTest::qWait(5);
    const QStringList names = form.File1->names();
    if (names.isEmpty()) {
        std::fprintf(stderr, "no .mp3 file in %s\n", argv[1]);
        return 1;
    }

    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const std::int64_t before = device->handedFrames();
        QElapsedTimer clock;
        clock.start();
        form.File1->select(names[i % names.size()]);  // raises Click, as a click does
        while (device->handedFrames() == before && clock.elapsed() < 2000)
            std::this_thread::yield();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        QTest::qWait(300);  // some playing, then on to the next track
    }
    std::vector<double> warm(ms.begin() + 1, ms.end());
    std::sort(warm.begin(), warm.end());
    std::printf(
        "click to first sample: first %.1f ms (opens the device), then median %.1f ms, max %.1f ms "
        "over %d runs (goal <= 50)\n",
        ms[0], warm[warm.size() / 2], warm.back(), runs - 1);

    form.File1->select(names[0]);
    QTest::qWait(playSeconds * 1000);
    std::printf(
        "peak resident memory after %d s of playing with the displays: %.1f MiB (goal <= 40)\n",
        playSeconds, peakKiB() / 1024.0);
    return 0;
}
