// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/EarlyCalls.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

#include "engine/LocalPath.h"

namespace desktop {

// Keeps the D-Bus method calls that come in before release() and passes them on afterwards. While
// holding_ is set handleMessage queues them in held_; later ones are relayed at once. A relayed
// call travels over a second connection, opened at the first need, back to this process's own name
// on the bus, and its answer is sent on to the first caller as the reply to the original message.
EarlyCalls::EarlyCalls(QDBusConnection bus, QString relayAddress)
    : bus_(std::move(bus)), relayAddress_(std::move(relayAddress)) {}

EarlyCalls::~EarlyCalls() {
    if (!relayName_.isEmpty()) QDBusConnection::disconnectFromBus(relayName_);
}

void EarlyCalls::release() {
    holding_ = false;
    // The flag is cleared and the list emptied before the first relay, so a call that comes in
    // meanwhile is relayed directly and does not change the list being walked.
    const QList<QDBusMessage> held = std::exchange(held_, {});
    for (const QDBusMessage& call : held) relay(call);
}

QString EarlyCalls::introspect(const QString&) const {
    return {};
}

bool EarlyCalls::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    // False leaves signals and replies to Qt; true, below, tells it that the call is taken and
    // needs no error reply.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (holding_)
        held_ << message;
    else
        relay(message);
    return true;
}

void EarlyCalls::relay(const QDBusMessage& call) {
    if (relayName_.isEmpty()) {
        relayName_ = QStringLiteral("mp3player early calls");
        const QDBusConnection made =
            relayAddress_.isEmpty()
                ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, relayName_)
                : QDBusConnection::connectToBus(relayAddress_, relayName_);
        if (!made.isConnected())
            engine::complain(QStringLiteral("session bus"),
                             QStringLiteral("a call held at start cannot be passed on"));
    }
    QDBusConnection relay(relayName_);
    // The unique name, not a well-known one, so the call is sure to come back to this very
    // process.
    QDBusMessage again = QDBusMessage::createMethodCall(bus_.baseService(), call.path(),
                                                        call.interface(), call.member());
    again.setArguments(call.arguments());
    auto* watcher = new QDBusPendingCallWatcher(relay.asyncCall(again), this);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, call](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // A caller that asked for no reply must not get one; the relayed answer is dropped.
            if (!call.isReplyRequired()) return;
            const QDBusMessage answer = w->reply();
            bus_.send(answer.type() == QDBusMessage::ErrorMessage
                          ? call.createErrorReply(answer.errorName(), answer.errorMessage())
                          : call.createReply(answer.arguments()));
        });
}

}  // namespace desktop
