// SPDX-License-Identifier: GPL-3.0-or-later
// The player as main() starts it, with a probe at its first painted frame. On
// a session bus (run it under one) it claims its name and exports its objects
// before the first frame, as main() does.
#include <QApplication>

#include "FirstPaintProbe.h"
#include "app/Form1.h"
#include "app/Startup.h"
#include "desktop/Desktop.h"
#include "desktop/SessionBus.h"
#include "desktop/WatchedPlayer.h"

int main(int argc, char** argv) {
    app::choosePlatform();
    QApplication application(argc, argv);
    QDBusConnection bus = desktop::sessionBusIfAny();
    desktop::SessionStart start(bus);
    if (start.begin({}) == desktop::SessionStart::Outcome::HandedOver) return 1;
    auto player = std::make_unique<desktop::WatchedPlayer>(app::makePlayer());
    desktop::WatchedPlayer& watched = *player;
    app::Form1 form(std::move(player));
    desktop::Desktop desktop(form, watched, bus);
    FirstPaintProbe probe(&form);
    form.show();
    return application.exec();
}
