// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/AlsaQuiet.h"
#include "app/Form1.h"
#include "app/SignalEnd.h"
#include "app/Startup.h"
#include "desktop/CommandLine.h"
#include "desktop/Desktop.h"
#include "desktop/SessionBus.h"
#include "desktop/WatchedPlayer.h"
#include "engine/LocalPath.h"

namespace {

// Qt's own words on standard error take the program's form too, one line each:
// "mp3player: <category or Qt>: <message>".
void sayInOneWording(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const char* category = context.category;
    const bool named = category && std::strcmp(category, "default") != 0;
    engine::complain(named ? QString::fromUtf8(category) : QStringLiteral("Qt"),
                     message.simplified());
    if (type == QtFatalMsg) std::abort();
}

// A start that has done its part (steered or handed over) ends at once: left to
// the static destructors, Qt's bus thread at times meets the type registry
// already gone, and says so on standard error.
[[noreturn]] void endNow(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(sayInOneWording);
    app::quietAlsa();
    const desktop::CommandLine command =
        desktop::parseCommandLine(desktop::argumentsOf(argc, argv));
    if (command.exitStatus) return *command.exitStatus;
    if (!app::enoughFileDescriptors()) return 1;
    if (!command.verb.isEmpty()) {  // steers the running player: no display needed
        QCoreApplication core(argc, argv);
        QDBusConnection bus = desktop::sessionBusIfAny();
        endNow(desktop::steerRunning(bus, command.verb));
    }
    app::choosePlatform();
    auto display = std::make_unique<app::DisplayHold>();
    if (!display->reached()) return 1;
    QApplication application(argc, argv);
    display.reset();  // the application holds its own connection now
    // Wayland compositors and docks find the menu entry, and with it the icon, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("mp3player"));
    // The name first, before the window is built: two starts at one moment
    // leave one player.
    desktop::SessionStart start(desktop::sessionBusIfAny());
    if (start.begin(command.path) == desktop::SessionStart::Outcome::HandedOver) endNow(0);
    QDBusConnection bus = desktop::sessionBusIfAny();
    auto player = std::make_unique<desktop::WatchedPlayer>(app::makePlayer());
    desktop::WatchedPlayer& watched = *player;
    auto form = std::make_unique<app::Form1>(std::move(player));
    QObject::connect(form.get(), &app::Form1::unloaded, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    app::keepOnScreen(*form);
    if (!app::endOnSignals(*form)) return 1;
    auto citizen = std::make_unique<desktop::Desktop>(*form, watched, bus);
    form->show();
    if (!command.path.isEmpty()) citizen->open(command.path);
    start.receive([&](const QString& path) {
        if (!path.isEmpty()) return citizen->open(path);
        form->show();
        form->raise();
        form->activateWindow();
    });
    const int status = application.exec();
    start.receive({});  // what comes now waits, unheard
    citizen.reset();
    form.reset();  // the engine stops with its window
    return status;
}
