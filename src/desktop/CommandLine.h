#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace desktop {

// What the command line asks: `mp3player [FOLDER | FILE.mp3]`, --help, --version.
struct CommandLine {
    // Set when the program is to end at once with this status (help, version,
    // a usage error); what it had to say is on standard output or error by then.
    std::optional<int> exitStatus;
    // The folder or file to open; empty for none.
    QString path;
};

// Parses `arguments` (the program's name first). Needs no application object,
// so --help works without a display.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace desktop
