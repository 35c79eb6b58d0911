// Plays a file for a while with the scope and both level meters drawing in a
// window, then prints the CPU time the whole process took: user and system,
// every thread, and the part spent after Play.
//   bench_playing FILE [SECONDS]
#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "BenchFile.h"
#include "engine/Player.h"
#include "engine/displays/LevelMeter.h"
#include "engine/displays/Scope.h"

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
        QObject::connect(player, &engine::PlayerInterface::VisualData, [=](qint32 v) {
            left->Feed(v);
            right->Feed(v);
            scope->Feed(v);
        });
    }
    int visuals = 0;
    QObject::connect(player, &engine::PlayerInterface::VisualData, [&] { ++visuals; });
    window.show();
    const double before = processCpuSeconds();
    player->TrackFile(QString::fromLocal8Bit(argv[1]));
    player->Play();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    const double during = processCpuSeconds() - before;
    delete player;
    std::printf("cpu_total_s %.3f cpu_playing_s %.3f visual_events %d seconds %d\n",
                processCpuSeconds(), during, visuals, seconds);
    return 0;
}
