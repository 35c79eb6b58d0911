// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <array>
#include <cstdio>

#include "engine/LocalPath.h"

namespace desktop {

namespace {

// Turns the program's arguments into a CommandLine: a path, a verb, or an exit status once help,
// version or an error has been printed. argumentsOf makes text of the raw arguments,
// parseCommandLine runs Qt's parser over it and then checks which combinations are allowed, and
// localPath reduces a file: URI to a path. Text goes through engine::textOfPath on the way in and
// engine::bytesOfPath on the way out, so a message can repeat a file's name with its own bytes.
void print(FILE* to, const QString& text) {
    std::fputs(engine::bytesOfPath(text).c_str(), to);
    std::fflush(to);
}

struct Verb {
    const char* option;
    const char* method;  // of org.mpris.MediaPlayer2.Player
    const char* help;
};

// The order counts: parseCommandLine builds its options from this table and pairs them with it
// again by index.
constexpr std::array<Verb, 6> kVerbs{{
    {"play", "Play", "Tells the running player to play."},
    {"pause", "Pause", "Tells the running player to pause."},
    {"play-pause", "PlayPause", "Tells the running player to pause when playing, else to play."},
    {"stop", "Stop", "Tells the running player to stop."},
    {"next", "Next", "Tells the running player to play the next entry of its list."},
    {"previous", "Previous", "Tells the running player to play the entry before."},
}};

// A file:// URI names the local path it encodes; its %-escapes are bytes, kept
// as they are. Anything else is a path already. Empty when the URI names
// another host.
std::optional<QString> localPath(const QString& argument) {
    // A plain path leaves here untouched: in it %, ? and # are ordinary characters of a name.
    if (!argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return argument;
    QString rest = argument.mid(5);
    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(u'/');
        const QString host = slash < 0 ? rest : rest.left(slash);
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        // A host with no slash after it leaves an empty path, which the caller treats like no path
        // at all.
        rest = slash < 0 ? QString() : rest.mid(slash);
    }
    // Cut before the escapes are decoded, so that an escaped mark stays in the name: /a%23b#c is
    // cut to /a%23b and then decodes to /a#b.
    for (const QChar end : {u'?', u'#'}) {
        const qsizetype at = rest.indexOf(end);
        if (at >= 0) rest.truncate(at);
    }
    // Decoded as bytes and not as characters, because the escapes may spell a name that is not
    // UTF-8: %E9 must become the one byte E9.
    const std::string encoded = engine::bytesOfPath(rest);
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(QByteArray(encoded.data(), qsizetype(encoded.size())));
    return engine::textOfPath(bytes.constData());
}

}  // namespace

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    // The program's name stays in as the first entry, since the parser skips that one.
    for (int i = 0; i < argc; ++i) arguments << engine::textOfPath(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    QCoreApplication::setApplicationName(QStringLiteral("mp3player"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MP3PLAYER_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays the MP3 files of a folder. With a folder, shows its files; with an "
                       ".mp3 file (a path or a file:// URI), shows its folder and plays it. A "
                       "player already running takes the folder or file over, and --play to "
                       "--previous steer it."));
    // Not addHelpOption: its --help-all needs the application object.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    // Kept in the table's order for the loop that looks for the verbs set.
    std::vector<QCommandLineOption> verbs;
    for (const Verb& v : kVerbs) {
        verbs.emplace_back(QString::fromLatin1(v.option), QString::fromLatin1(v.help));
        parser.addOption(verbs.back());
    }
    parser.addPositionalArgument(QStringLiteral("path"),
                                 QStringLiteral("A folder, or an .mp3 file to play."),
                                 QStringLiteral("[FOLDER | FILE.mp3]"));
    CommandLine result;
    const QString usage = QStringLiteral(
        "Usage: mp3player [--help] [--version] [FOLDER | FILE.mp3]\n"
        "       mp3player --play | --pause | --play-pause | --stop | --next | --previous\n");
    // A refusal can come after a verb was already stored in the result, so a caller must look at
    // exitStatus before path and verb.
    auto refuse = [&](const QString& why) {
        print(stderr, QStringLiteral("mp3player: ") + why + u'\n' + usage);
        result.exitStatus = 2;
        return result;
    };
    // parse() only reports an error, where process() would print it and end the program itself,
    // and would need the application object.
    if (!parser.parse(arguments)) return refuse(parser.errorText());
    // Help comes before version, and both before the checks on combinations: --help --play --stop
    // still shows the help. An unknown option has been refused by then.
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Without an application object Qt does not know the program's name and writes this
        // placeholder in the usage line.
        text.replace(QLatin1String("<executable_name>"), QLatin1String("mp3player"));
        print(stdout, text);
        result.exitStatus = 0;
        return result;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("mp3player %1\n").arg(QStringLiteral(MP3PLAYER_VERSION)));
        result.exitStatus = 0;
        return result;
    }
    // Counts different verbs, so --play --play is one command. With several set, the last in table
    // order stays in the result, and the count then refuses them.
    int verbsSet = 0;
    for (std::size_t i = 0; i < kVerbs.size(); ++i) {
        if (!parser.isSet(verbs[i])) continue;
        ++verbsSet;
        result.verb = QString::fromLatin1(kVerbs[i].method);
    }
    const QStringList positional = parser.positionalArguments();
    if (verbsSet > 1) return refuse(QStringLiteral("one command at most"));
    if (verbsSet == 1 && !positional.isEmpty())
        return refuse(QStringLiteral("a command takes no folder or file"));
    if (positional.size() > 1) return refuse(QStringLiteral("one folder or file at most"));
    if (!positional.isEmpty()) {
        // Whether the path exists, or is a folder or an .mp3 file, is not checked here.
        const std::optional<QString> path = localPath(positional.first());
        if (!path) return refuse(positional.first() + QStringLiteral(": not a local file"));
        result.path = *path;
    }
    return result;
}

}  // namespace desktop
