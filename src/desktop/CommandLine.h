// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace desktop {

// What the command line asks: `mp3player [FOLDER | FILE.mp3 | file://URI]`, one
// of the verbs that steer the running player (--play, --pause, --play-pause,
// --stop, --next, --previous), --help, --version.
struct CommandLine {
    // Set when the program is to end at once with this status (help, version,
    // a usage error); what it had to say is on standard output or error by then.
    std::optional<int> exitStatus;
    // The folder or file to open, as text that keeps its name's own bytes
    // (engine/LocalPath); empty for none.
    QString path;
    // The running player's MPRIS Player method a verb asks for ("PlayPause");
    // empty for none.
    QString verb;
};

// The program's arguments as text that keeps their bytes, so a name that is
// not UTF-8 still names its file.
QStringList argumentsOf(int argc, char** argv);

// Parses `arguments` (the program's name first). Needs no application object,
// so --help works without a display.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace desktop
