#pragma once

#include <QDBusConnection>
#include <QString>

namespace app {

// The session bus when the environment names one; a disconnected connection
// otherwise (no bus is started for the program, and nothing is said).
QDBusConnection sessionBusIfAny();

// Claims the player's well-known name on `bus`. When another start of the
// program holds it, hands `path` to that one (a file to its OpenUri, a folder
// to its Open, no path: Raise) and returns true: this start is to end. When
// the holder does not answer, claims a name of this process's own (the MPRIS
// rule: ".instance" and the process id) and returns false.
bool handOverToRunning(QDBusConnection& bus, const QString& path);

}  // namespace app
