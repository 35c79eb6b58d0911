// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>

namespace desktop {

// Stands at the player's object path from the moment its name is claimed
// until the player's objects are there, and holds the calls that come
// meanwhile (playerctl, a --play-pause at start). Once released, it hands each
// of them to the objects, through a connection of its own so that the bus
// delivers them as any call, and answers the caller with their answer.
// User-interface thread.
class EarlyCalls : public QDBusVirtualObject {
  public:
    // `relayAddress`: the bus's address; empty for the session bus.
    EarlyCalls(QDBusConnection bus, QString relayAddress);
    ~EarlyCalls() override;

    // The objects now answer at the path: what was held, and any call still on
    // its way here, goes to them.
    void release();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  private:
    void relay(const QDBusMessage& call);

    QDBusConnection bus_;
    QString relayAddress_;
    QString relayName_;
    bool holding_ = true;
    QList<QDBusMessage> held_;
};

}  // namespace desktop
