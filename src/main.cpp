#include <QApplication>
#include <memory>

#include "app/Form1.h"
#include "app/Startup.h"
#include "desktop/CommandLine.h"
#include "desktop/Desktop.h"
#include "desktop/SessionBus.h"
#include "desktop/WatchedPlayer.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const desktop::CommandLine command = desktop::parseCommandLine(arguments);
    if (command.exitStatus) return *command.exitStatus;
    app::choosePlatform();
    auto display = std::make_unique<app::DisplayHold>();
    if (!display->reached()) return 1;
    QApplication application(argc, argv);
    display.reset();  // the application holds its own connection now
    QDBusConnection bus = desktop::sessionBusIfAny();
    if (desktop::handOverToRunning(bus, command.path)) return 0;
    auto player = std::make_unique<desktop::WatchedPlayer>(app::makePlayer());
    desktop::WatchedPlayer& watched = *player;
    auto form = std::make_unique<app::Form1>(std::move(player));
    QObject::connect(form.get(), &app::Form1::unloaded, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    app::keepOnScreen(*form);
    auto citizen = std::make_unique<desktop::Desktop>(*form, watched, bus);
    form->show();
    if (!command.path.isEmpty()) citizen->open(command.path);
    const int status = application.exec();
    citizen.reset();
    form.reset();  // the engine stops with its window
    return status;
}
