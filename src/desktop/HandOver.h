// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace desktop {

// Where a new start hands the running player its folder or file: the method
// Open(ay path, x before) of kHandOverInterface at kHandOverPath. The path is
// the name's own bytes (empty: raise the window); `before` is the moment, in
// milliseconds of the machine's monotonic clock (handOverClock), after which
// the new start has given up, so the request is dropped: a player stopped
// meanwhile that resumes never plays a file that another start now plays.
inline constexpr const char* kHandOverPath = "/org/mp3player/HandOver";
inline constexpr const char* kHandOverInterface = "org.mp3player.HandOver";
inline constexpr const char* kTooLate = "org.mp3player.Error.TooLate";
// The player is closing: the start is to be the player once it has gone.
inline constexpr const char* kClosing = "org.mp3player.Error.Closing";

qint64 handOverClock();
QDBusMessage handOverCall(const QString& service, const QString& path, qint64 before);

// The running player's side: answers a hand-over as soon as it takes it and
// opens it. Exported before the name is claimed; what comes before receive()
// waits for it, in order. User-interface thread.
class HandOverDesk : public QDBusVirtualObject {
  public:
    using Open = std::function<void(const QString& path)>;
    void receive(Open open);
    // While this says so, hand-overs are answered with kClosing, not taken.
    std::function<bool()> closing;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  private:
    Open open_;
    QStringList waiting_;
};

}  // namespace desktop
