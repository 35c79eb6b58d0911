// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/HandOver.h"

#include <QDBusArgument>
#include <chrono>
#include <utility>

#include "engine/LocalPath.h"

namespace desktop {

// Carries a path from a new start of the program to the player already running. handOverCall
// builds the message on the sending side and HandOverDesk::handleMessage checks and answers it on
// the other. Both sides read the same clock through handOverClock, so a deadline set in one
// process can be compared in another. An accepted path goes to the open_ callback, or into
// waiting_ until receive() supplies one.
qint64 handOverClock() {
    // CLOCK_MONOTONIC: the same for every process of the machine.
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDBusMessage handOverCall(const QString& service, const QString& path, qint64 before) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(kHandOverPath),
                                                       QString::fromLatin1(kHandOverInterface),
                                                       QStringLiteral("Open"));
    const std::string bytes = engine::bytesOfPath(path);
    // QtDBus sends a QByteArray as "ay" and a qint64 as "x", which together make the "ayx"
    // signature that handleMessage insists on.
    return call << QByteArray(bytes.data(), qsizetype(bytes.size())) << before;
}

void HandOverDesk::receive(Open open) {
    open_ = std::move(open);
    if (!open_) return;
    // The list is emptied before the first callback, so each waiting path is opened once and the
    // loop runs over a list that open_ cannot alter.
    const QStringList waiting = std::exchange(waiting_, {});
    for (const QString& path : waiting) open_(path);
}

QString HandOverDesk::introspect(const QString&) const {
    return QStringLiteral(
        "<interface name=\"org.mp3player.HandOver\">"
        "<method name=\"Open\"><arg name=\"path\" type=\"ay\" direction=\"in\"/>"
        "<arg name=\"before\" type=\"x\" direction=\"in\"/></method></interface>");
}

bool HandOverDesk::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // The signature test is what allows args[0] and args[1] to be read below without checking
    // their number or type.
    if (message.interface() != QLatin1String(kHandOverInterface) ||
        message.member() != QLatin1String("Open") || message.signature() != QLatin1String("ayx"))
        return false;  // the bus answers: no such method
    const QList<QVariant> args = message.arguments();
    const QByteArray bytes = args[0].toByteArray();
    const qint64 before = args[1].toLongLong();
    if (closing && closing()) {
        connection.send(message.createErrorReply(QString::fromLatin1(kClosing),
                                                 QStringLiteral("the player is closing")));
        return true;
    }
    // The deadline itself still counts: with `before` at 5000, a clock of 5000 is accepted and
    // 5001 is answered with kTooLate.
    if (handOverClock() > before) {
        connection.send(message.createErrorReply(
            QString::fromLatin1(kTooLate), QStringLiteral("the start that asked has given up")));
        return true;
    }
    connection.send(message.createReply());
    const QString path = engine::textOfPath(bytes.constData());
    if (open_)
        open_(path);
    else
        waiting_ << path;
    return true;
}

}  // namespace desktop
