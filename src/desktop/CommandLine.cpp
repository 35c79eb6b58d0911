#include "desktop/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace desktop {

namespace {

void print(FILE* to, const QString& text) {
    std::fputs(qUtf8Printable(text), to);
    std::fflush(to);
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    QCoreApplication::setApplicationName(QStringLiteral("mp3player"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MP3PLAYER_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays the MP3 files of a folder. With a folder, shows its files; with an "
                       ".mp3 file, shows its folder and plays it. A player already running takes "
                       "the folder or file over."));
    // Not addHelpOption: its --help-all needs the application object.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("path"),
                                 QStringLiteral("A folder, or an .mp3 file to play."),
                                 QStringLiteral("[FOLDER | FILE.mp3]"));
    CommandLine result;
    const QString usage =
        QStringLiteral("Usage: mp3player [--help] [--version] [FOLDER | FILE.mp3]\n");
    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("mp3player: ") + parser.errorText() + u'\n' + usage);
        result.exitStatus = 2;
        return result;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(QLatin1String("<executable_name>"), QLatin1String("mp3player"));
        print(stdout, text);
        result.exitStatus = 0;
    } else if (parser.isSet(version)) {
        print(stdout, QStringLiteral("mp3player %1\n").arg(QStringLiteral(MP3PLAYER_VERSION)));
        result.exitStatus = 0;
    } else if (parser.positionalArguments().size() > 1) {
        print(stderr, QStringLiteral("mp3player: one folder or file at most\n") + usage);
        result.exitStatus = 2;
    } else if (!parser.positionalArguments().isEmpty()) {
        result.path = parser.positionalArguments().first();
    }
    return result;
}

}  // namespace desktop
