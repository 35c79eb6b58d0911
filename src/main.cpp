#include <QApplication>
#include <memory>

#include "app/CommandLine.h"
#include "app/Desktop.h"
#include "app/Form1.h"
#include "app/SessionBus.h"
#include "app/Startup.h"
#include "app/WatchedPlayer.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const app::CommandLine command = app::parseCommandLine(arguments);
    if (command.exitStatus) return *command.exitStatus;
    app::choosePlatform();
    auto display = std::make_unique<app::DisplayHold>();
    if (!display->reached()) return 1;
    QApplication application(argc, argv);
    display.reset();  // the application holds its own connection now
    QDBusConnection bus = app::sessionBusIfAny();
    if (app::handOverToRunning(bus, command.path)) return 0;
    auto player = std::make_unique<app::WatchedPlayer>(app::makePlayer());
    app::WatchedPlayer& watched = *player;
    auto form = std::make_unique<app::Form1>(std::move(player));
    QObject::connect(form.get(), &app::Form1::unloaded, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    app::keepOnScreen(*form);
    auto desktop = std::make_unique<app::Desktop>(*form, watched, bus);
    form->show();
    if (!command.path.isEmpty()) desktop->open(command.path);
    const int status = application.exec();
    desktop.reset();
    form.reset();  // the engine stops with its window
    return status;
}
