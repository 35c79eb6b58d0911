// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace desktop {

class EarlyCalls;
class HandOverDesk;

// The session bus when the environment names one; a disconnected connection
// otherwise (no bus is started for the program, and nothing is said).
QDBusConnection sessionBusIfAny();

// One player per session: a start of the program on the session bus.
class SessionStart {
  public:
    enum class Outcome {
        NoBus,       // no session bus: a player of its own, nothing said
        Player,      // it holds the player's name: the session's player
        HandedOver,  // the running player took the folder or file: this start ends
        Beside,      // the running player does not answer: a player of its own
                     // beside it, under a name of its own (".instance" and the pid)
    };

    // `relayAddress`: the address of `bus` when it is not the session bus.
    explicit SessionStart(QDBusConnection bus, QString relayAddress = {});
    ~SessionStart();

    // Claims the player's name, with the objects that answer at once on the
    // bus before it (the calls for the rest are held until exportPlayer); when
    // another holds the name, hands `path` to it (a folder or a file to open;
    // empty, or a path it cannot open: raise its window). A holder that does
    // not answer a ping within about 1 s is sent nothing.
    Outcome begin(const QString& path);

    // From now on the folders and files handed over go to `open` (those taken
    // meanwhile first); an empty path asks to raise the window.
    void receive(std::function<void(const QString& path)> open);
    // While `closing` says so, a hand-over is refused: that start waits for
    // this player to end and becomes the player.
    void refuseWhile(std::function<bool()> closing);
    // The player has ended: its name is free for the next start at once.
    void release();

  private:
    QDBusConnection bus_;
    std::unique_ptr<EarlyCalls> early_;
    std::unique_ptr<HandOverDesk> desk_;
    QString claimed_;  // the name held
};

// Exports the player's MPRIS object at its path on `bus`; the calls held since
// the name was claimed are answered by it now, in order. False when the bus
// refused it (said on standard error).
bool exportPlayer(QDBusConnection& bus, const QString& path, QObject* object);

// Sends `method` of the MPRIS Player interface to the running player: 0 when
// it was carried out; 1, with one line on standard error, when there is none
// or it does not answer.
int steerRunning(QDBusConnection& bus, const QString& method);

}  // namespace desktop
