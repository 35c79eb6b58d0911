#pragma once

#include <QDBusConnection>
#include <QString>

namespace desktop {

// The session bus when the environment names one; a disconnected connection
// otherwise (no bus is started for the program, and nothing is said).
QDBusConnection sessionBusIfAny();

// When another start of the program holds the player's well-known name on
// `bus`, hands `path` to that one (a file to its OpenUri, a folder to its
// Open, no path or a path it cannot open: Raise) and returns true: this start
// is to end. False when there is no bus, no such start, or it does not answer.
bool handOverToRunning(QDBusConnection& bus, const QString& path);

// Claims the player's well-known name, or when another holds it a name of
// this process's own (the MPRIS rule: ".instance" and the process id). Call
// once the objects are on the bus, so that no call finds the name without them.
void claimPlayerName(QDBusConnection& bus);

}  // namespace desktop
