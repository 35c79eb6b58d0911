// SPDX-License-Identifier: GPL-3.0-or-later
// A bus client that calls the player 1,000 times a second (properties read,
// the volume set, seeks) while the window's event loop is timed: the largest
// gap between two turns of the loop, against the goal of one display frame.
// Run it on a session bus of its own: dbus-run-session -- bench_bus_load
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "app/Form1.h"
#include "app/Startup.h"
#include "desktop/Desktop.h"
#include "desktop/SessionBus.h"
#include "desktop/WatchedPlayer.h"

namespace {

constexpr int kSeconds = 3;

QDBusMessage call(const char* interface, const char* method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.mp3player"),
                                          QStringLiteral("/org/mpris/MediaPlayer2"),
                                          QString::fromLatin1(interface),
                                          QString::fromLatin1(method));
}

// Calls at 1 kHz from a thread of its own, over a connection of its own.
void hammer(const QString& address, std::atomic<bool>& stop, std::atomic<int>& done) {
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("client"));
    const char* props[] = {"Position", "PlaybackStatus", "Metadata", "Volume", "CanGoNext"};
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; !stop; ++i) {
        QDBusMessage m;
        if (i % 10 == 9) {
            m = call("org.freedesktop.DBus.Properties", "Set");
            m << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume")
              << QVariant::fromValue(QDBusVariant(double(i % 100) / 100.0));
        } else if (i % 50 == 49) {
            m = call("org.mpris.MediaPlayer2.Player", "Seek");
            m << qlonglong(-1'000'000);
        } else {
            m = call("org.freedesktop.DBus.Properties", "Get");
            m << QStringLiteral("org.mpris.MediaPlayer2.Player")
              << QString::fromLatin1(props[i % 5]);
        }
        bus.asyncCall(m, 1000);  // replies come back on the connection's thread
        ++done;
        // Paced to one call a millisecond.
        const qint64 due = qint64(i + 1) * 1'000'000;
        const qint64 now = clock.nsecsElapsed();
        if (due > now) QThread::usleep(std::max<qint64>(0, (due - now) / 1000));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QDBusConnection bus = desktop::sessionBusIfAny();
    if (!bus.isConnected()) {
        std::fputs("bench_bus_load: no session bus; run it under dbus-run-session\n", stderr);
        return 2;
    }
    desktop::SessionStart start(bus);
    if (start.begin({}) == desktop::SessionStart::Outcome::HandedOver) return 2;
    auto player = std::make_unique<desktop::WatchedPlayer>(app::makePlayer());
    desktop::WatchedPlayer& watched = *player;
    app::Form1 form(std::move(player));
    desktop::Desktop citizen(form, watched, bus);
    form.show();

    std::atomic<bool> stop = false;
    std::atomic<int> done = 0;
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    std::vector<double> gaps;
    QElapsedTimer turn, running;
    QThread* client = QThread::create([&] { hammer(address, stop, done); });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &application, [&] {
        if (turn.isValid()) gaps.push_back(turn.nsecsElapsed() / 1e6);
        turn.start();
        if (running.elapsed() < kSeconds * 1000) return;
        tick.stop();
        stop = true;
        QCoreApplication::exit(0);  // not quit(): that would ask the window to close
    });
    QTimer::singleShot(500, &application, [&] {  // after the opening has begun
        running.start();
        tick.start(1);
        client->start();
    });
    application.exec();
    client->wait();
    delete client;
    std::sort(gaps.begin(), gaps.end());
    const double worst = gaps.empty() ? 0 : gaps.back();
    const double p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
    std::printf(
        "bus load: %d calls in %d s (%.0f a second); the window's loop: worst gap %.1f ms, "
        "99th percentile %.1f ms (goal: worst <= 16)\n",
        done.load(), kSeconds, done.load() / double(kSeconds), worst, p99);
    return 0;
}
