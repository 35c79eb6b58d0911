// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a file for a while with the scope and both level meters drawing in a
// window, then prints the CPU time the whole process took: user and system,
// every thread, and the part spent after Play.
//   bench_playing FILE [SECONDS]
// With BENCH_HALT=pause or stop: plays 3 s, halts, and after 2 s counts the
// process's wakeups (every thread's voluntary context switches) for SECONDS.
// With BENCH_SHOTS=DIR: also saves what the X server shows of the window at
// three display frames in a row, 2 s in, as DIR/frame-N.png, to look at.
// With BENCH_LEAD=FILE: FILE plays first and the file named follows it, so
// that a lead of another rate has the file converted to the lead's rate.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "BenchFile.h"
#include "engine/Player.h"
#include "engine/displays/LevelMeter.h"
#include "engine/displays/Scope.h"
#include "playback/DisplayPace.h"

namespace {

// Times every thread of this process has gone to sleep so far.
long long sleepsSoFar() {
    long long total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLongLong();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    // As the player does (app::choosePlatform): no shared-memory images.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_playing FILE [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    QWidget window;
    window.resize(260, 290);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* player = new engine::Player(&window);
    auto* scope = new engine::Scope(player->visualRing(), &window);
    auto* left = new engine::LevelMeter(player->visualRing(), 0, &window);
    auto* right = new engine::LevelMeter(player->visualRing(), 1, &window);
    scope->setGeometry(53, 60, 154, 37);
    left->setGeometry(20, 40, 7, 72);
    right->setGeometry(233, 40, 7, 72);
    // BENCH_NO_DISPLAYS=1: the engine alone, as when the displays are hidden
    // or the window is not exposed, to tell its share from the drawing's.
    if (qEnvironmentVariableIsSet("BENCH_NO_DISPLAYS")) {
        for (QWidget* display : {static_cast<QWidget*>(scope), static_cast<QWidget*>(left),
                                 static_cast<QWidget*>(right)})
            display->hide();
        player->setDisplaysShown(false);
    } else {
        // As the window does: the displays fed, then the frame put on the screen.
        auto* pace = new playback::DisplayPace(
            &window, {scope, left, right}, [player](bool seen) { player->setDisplaysShown(seen); });
        QObject::connect(player, &engine::PlayerInterface::VisualData, [=](qint32 v) {
            left->Feed(v);
            right->Feed(v);
            scope->Feed(v);
            pace->present();
        });
    }
    int visuals = 0;
    QObject::connect(player, &engine::PlayerInterface::VisualData, [&] { ++visuals; });
    window.show();
    if (const QByteArray halt = qgetenv("BENCH_HALT"); !halt.isEmpty()) {
        player->TrackFile(QString::fromLocal8Bit(argv[1]));
        player->Play();
        long long from = 0, to = 0;
        QTimer::singleShot(3000, &app, [&] { halt == "stop" ? player->Stop() : player->Pause(); });
        QTimer::singleShot(5000, &app, [&] { from = sleepsSoFar(); });
        // Counted before quitting: what the window does as it closes is not rest.
        // The count holds one wakeup of its own, this timer's.
        QTimer::singleShot(5000 + seconds * 1000, &app, [&] {
            to = sleepsSoFar();
            app.quit();
        });
        app.exec();
        std::printf("halted %s wakeups_per_s %.2f seconds %d\n", halt.constData(),
                    double(to - from) / seconds, seconds);
        delete player;
        return 0;
    }
    if (const QString shots = qEnvironmentVariable("BENCH_SHOTS"); !shots.isEmpty()) {
        for (int i = 0; i < 3; ++i)
            QTimer::singleShot(2000 + 33 * i, &window, [&window, shots, i] {
                window.screen()
                    ->grabWindow(window.winId())
                    .save(shots + QStringLiteral("/frame-%1.png").arg(i));
            });
    }
    const double before = processCpuSeconds();
    if (const QString lead = qEnvironmentVariable("BENCH_LEAD"); !lead.isEmpty()) {
        player->TrackFile(lead);
        player->NextTrackFile(QString::fromLocal8Bit(argv[1]));
    } else {
        player->TrackFile(QString::fromLocal8Bit(argv[1]));
    }
    player->Play();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    const double during = processCpuSeconds() - before;
    delete player;
    std::printf("cpu_total_s %.3f cpu_playing_s %.3f visual_events %d seconds %d\n",
                processCpuSeconds(), during, visuals, seconds);
    return 0;
}
