// The player as main() starts it, with a probe at its first painted frame. On
// a session bus (run it under one) it claims its name and exports its objects
// before the first frame, as main() does.
#include <QApplication>

#include "FirstPaintProbe.h"
#include "app/Desktop.h"
#include "app/Form1.h"
#include "app/SessionBus.h"
#include "app/Startup.h"
#include "app/WatchedPlayer.h"

int main(int argc, char** argv) {
    app::choosePlatform();
    QApplication application(argc, argv);
    QDBusConnection bus = app::sessionBusIfAny();
    if (app::handOverToRunning(bus, {})) return 1;
    auto player = std::make_unique<app::WatchedPlayer>(app::makePlayer());
    app::WatchedPlayer& watched = *player;
    app::Form1 form(std::move(player));
    app::Desktop desktop(form, watched, bus);
    FirstPaintProbe probe(&form);
    form.show();
    return application.exec();
}
