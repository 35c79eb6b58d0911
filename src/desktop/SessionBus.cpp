// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <optional>

#include "desktop/EarlyCalls.h"
#include "desktop/HandOver.h"
#include "desktop/Mpris.h"
#include "engine/LocalPath.h"
#include "library/Opener.h"

namespace desktop {

namespace {

// A holder that lets a ping go unanswered this long is stopped or hung.
constexpr int kPingMs = 1000;
// How long a running player may take to carry out a steering call.
constexpr int kHandOverMs = 10000;
// How long a holder that answers the ping may take to take a hand-over (its
// window may still be being built): with the ping, a start beside a hung
// window runs within 2 s.
constexpr int kTakeMs = 1800;
// How long a start waits for a closing player to end.
constexpr int kClosingWaitMs = 5000;
// Claims, and hand-overs to holders that went away meanwhile.
constexpr int kAttempts = 5;

QString playerName() {
    return QString::fromLatin1(Mpris::kService);
}

void say(const QString& line) {
    engine::complain(QStringLiteral("session bus"), line);
}

// The unique name of the name's owner; empty when none holds it. A plain call:
// the bus interface object's watch of the owners outlives a short program.
QString ownerOf(QDBusConnection& bus, const QString& name) {
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"))
        << name);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                      : QString();
}

bool claim(QDBusConnection& bus, const QString& name) {
    const auto reply =
        bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

// Peer.Ping is answered by the holder's bus library, off its user-interface
// thread, so a player still building its window answers; a stopped one does not.
bool answers(QDBusConnection& bus, const QString& owner) {
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        owner, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping"));
    return bus.call(ping, QDBus::Block, kPingMs).type() == QDBusMessage::ReplyMessage;
}

enum class Handed { Taken, Gone, Closing, NotTaken };

// The path to hand over: checked here as the running player would, so that a
// bad one is said here and raises that player instead.
QString toHandOver(const QString& path) {
    if (path.isEmpty()) return path;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString why = library::whyNotOpenable(absolute);
    if (why.isEmpty()) return absolute;
    engine::complain(absolute, why);
    return {};
}

Handed handTo(QDBusConnection& bus, const QString& owner, const QString& asked) {
    const QDBusMessage reply =
        bus.call(handOverCall(owner, asked, handOverClock() + kTakeMs), QDBus::Block, kTakeMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return Handed::Taken;
    const QString error = reply.errorName();
    if (error == QLatin1String(kClosing)) return Handed::Closing;
    // No answer from one that has let the name go meanwhile: it has ended.
    if (ownerOf(bus, playerName()) != owner) return Handed::Gone;
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Handed::Gone;
    return Handed::NotTaken;
}

}  // namespace

QDBusConnection sessionBusIfAny() {
    // Without an address libdbus would autolaunch a bus of its own for the X display.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool named = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                       (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
    if (!named) return QDBusConnection(QStringLiteral("none"));
    return QDBusConnection::sessionBus();
}

SessionStart::SessionStart(QDBusConnection bus, QString relayAddress)
    : bus_(std::move(bus)),
      early_(std::make_unique<EarlyCalls>(bus_, std::move(relayAddress))),
      desk_(std::make_unique<HandOverDesk>()) {}

SessionStart::~SessionStart() {
    if (!bus_.isConnected()) return;
    bus_.unregisterObject(QString::fromLatin1(kHandOverPath));
    if (bus_.objectRegisteredAt(QString::fromLatin1(Mpris::kPath)) == early_.get())
        bus_.unregisterObject(QString::fromLatin1(Mpris::kPath));
}

SessionStart::Outcome SessionStart::begin(const QString& path) {
    if (!bus_.isConnected()) return Outcome::NoBus;
    // Before the name, so that no call finds the name without them.
    if (!bus_.registerVirtualObject(QString::fromLatin1(kHandOverPath), desk_.get()) ||
        !bus_.registerVirtualObject(QString::fromLatin1(Mpris::kPath), early_.get())) {
        say(QStringLiteral("cannot export the player: ") + bus_.lastError().message() +
            QStringLiteral("; playing on without the bus"));
        return Outcome::NoBus;
    }
    const QString name = playerName();
    std::optional<QString> asked;
    QElapsedTimer closingWait;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (claim(bus_, name)) {
            claimed_ = name;
            return Outcome::Player;
        }
        const QString owner = ownerOf(bus_, name);
        if (owner.isEmpty()) continue;  // it ended meanwhile: claim again
        if (!answers(bus_, owner)) {
            say(QStringLiteral("the running player does not answer; starting another beside it"));
            break;
        }
        if (!asked) asked = toHandOver(path);
        const Handed handed = handTo(bus_, owner, *asked);
        if (handed == Handed::Taken) return Outcome::HandedOver;
        if (handed == Handed::Closing) {
            // Its name is free once it has gone: claim it then.
            if (!closingWait.isValid()) closingWait.start();
            if (closingWait.elapsed() < kClosingWaitMs) {
                QThread::msleep(50);
                --attempt;
                continue;
            }
            break;
        }
        if (handed == Handed::NotTaken) {
            say(
                QStringLiteral("the running player did not take the hand-over; starting another "
                               "beside it"));
            break;
        }
    }
    const QString instance =
        name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    if (claim(bus_, instance))
        claimed_ = instance;
    else
        say(QStringLiteral("cannot claim ") + instance);
    return Outcome::Beside;
}

void SessionStart::release() {
    if (bus_.isConnected() && !claimed_.isEmpty())
        bus_.interface()->unregisterService(std::exchange(claimed_, QString()));
}

void SessionStart::refuseWhile(std::function<bool()> closing) {
    desk_->closing = std::move(closing);
}

void SessionStart::receive(std::function<void(const QString& path)> open) {
    desk_->receive(std::move(open));
}

bool exportPlayer(QDBusConnection& bus, const QString& path, QObject* object) {
    auto* early = dynamic_cast<EarlyCalls*>(bus.objectRegisteredAt(path));
    if (early) bus.unregisterObject(path);
    const bool exported = bus.registerObject(path, object);
    if (!exported) say(bus.lastError().message());
    if (early) early->release();
    return exported;
}

int steerRunning(QDBusConnection& bus, const QString& method) {
    const QString owner = bus.isConnected() ? ownerOf(bus, playerName()) : QString();
    if (owner.isEmpty()) {
        say(QStringLiteral("no player is running"));
        return 1;
    }
    if (!answers(bus, owner)) {
        say(QStringLiteral("the running player does not answer"));
        return 1;
    }
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(owner, QString::fromLatin1(Mpris::kPath),
                                       QStringLiteral("org.mpris.MediaPlayer2.Player"), method),
        QDBus::Block, kHandOverMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return 0;
    say(QStringLiteral("the running player refused %1: %2").arg(method, reply.errorMessage()));
    return 1;
}

}  // namespace desktop
