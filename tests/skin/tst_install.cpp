// SPDX-License-Identifier: GPL-3.0-or-later
// `cmake --install` puts the menu entries, the software centre's description, the
// manual page and the icon where a freedesktop desktop finds them, and the
// desktop's own checkers pass them.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The keys of one group of a desktop entry.
QMap<QString, QString> desktopEntry(const QString& path,
                                    const QString& group = QStringLiteral("[Desktop Entry]")) {
    // A file that cannot be opened and a group that is not there both give an empty map. That is
    // why the tests also ask for a non-empty Name, which fails in either case.
    QFile file(path);
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each header line sets the flag anew, so collecting stops at the next group. The match is
        // exact and includes the brackets: "[Desktop Action next]" does not switch on "[Desktop
        // Entry]".
        if (line.startsWith(QLatin1Char('['))) inEntry = line == group;
        // The split is at the first '=', so a value may hold more of them. A line without '=' (-1)
        // or with nothing before it (0) is passed over. The key is not trimmed, so "Exec = x"
        // would be kept under "Exec " and a lookup of "Exec" would miss it. A repeated key keeps
        // its last value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inEntry && eq > 0) keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

struct Run {
    // Stays -1 when the program did not start, ran out of time or crashed, so comparing with 0
    // covers all of these at once.
    int exitCode = -1;
    QByteArray out, err;
};

// Runs a checker; an empty program means it is not installed.
Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    Run r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // False comes back both for a program that failed to start and for one still running after a
    // minute. Whatever it had printed is dropped, and the QProcess destructor kills a process that
    // is still running.
    if (!p.waitForFinished(60000)) return r;
    // After a crash QProcess has no meaningful exit code, so the crash is turned into -1 here.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
}  // namespace

// Qt Test calls initTestCase() first and then the other slots in the order they are declared. A
// slot with a partner ending in _data runs once for each row that partner adds. The tests read the
// one tree that initTestCase() installs, so none of them should change it.
class TestInstall : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void desktopEntry_data();
    void desktopEntry();
    void icons_data();
    void icons();
    void actions_data();
    void actions();
    void folderEntryIsOfferedNotDefault();
    void desktopFilesValidate_data();
    void desktopFilesValidate();
    void metainfoValidates();
    void manPageRendersClean();
    void manPageNamesEveryOption();
    void program();
    void oneVersion();

  private:
    // The install prefix shared by the tests. The directory and all that was installed into it are
    // removed when the test object is destroyed.
    QTemporaryDir prefix_;
};

// A failure here makes Qt Test skip the remaining tests, so they can take it that the install step
// succeeded.
void TestInstall::initTestCase() {
    QVERIFY(prefix_.isValid());
    QProcess cmake;
    // --install copies what the build directory already holds and builds nothing, so the project
    // must have been built first. --prefix overrides the configured prefix and keeps the files
    // inside the temporary directory. The macros have to expand to string literals, since
    // QStringLiteral takes nothing else.
    cmake.start(QStringLiteral(CMAKE_PATH), {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                                             QStringLiteral("--prefix"), prefix_.path()});
    QVERIFY(cmake.waitForFinished(120000));
    QVERIFY2(cmake.exitCode() == 0, cmake.readAllStandardError().constData());
}

void TestInstall::desktopEntry_data() {
    // The column names are what QFETCH looks up, so they must match the variable names in
    // desktopEntry().
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("type") << "Type"
                          << "Application";
    QTest::newRow("exec") << "Exec"
                          << "mp3player %f";
    // Folders have an entry of their own that is never the default.
    QTest::newRow("mime types") << "MimeType"
                                << "audio/mpeg;audio/x-mp3;";
    QTest::newRow("actions") << "Actions"
                             << "play-pause;next;previous;stop;";
    QTest::newRow("icon") << "Icon"
                          << "mp3player";
    QTest::newRow("categories") << "Categories"
                                << "AudioVideo;Audio;Player;";
}

void TestInstall::desktopEntry() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    // The leading :: is needed: inside the class the plain name means the test slot, which hides
    // the free function.
    const auto keys =
        ::desktopEntry(prefix_.filePath(QStringLiteral("share/applications/mp3player.desktop")));
    QVERIFY(!keys.value(QStringLiteral("Name")).isEmpty());
    // The whole string is compared, so the order of a list's items and its closing semicolon count
    // too.
    QCOMPARE(keys.value(key), value);
}

void TestInstall::icons_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
    QTest::newRow("48") << 48;
    QTest::newRow("64") << 64;
    QTest::newRow("128") << 128;
    QTest::newRow("256") << 256;
    // Size 0 is no pixel size but the mark that sends icons() down the SVG branch.
    QTest::newRow("scalable") << 0;
}

void TestInstall::icons() {
    QFETCH(int, size);
    if (size == 0) {  // drawn at 48 x 48 in its own units
        QFile svg(
            prefix_.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/mp3player.svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        // The comparison starts at the first byte, so an XML declaration ahead of the element, or
        // its attributes in another order, would fail.
        QVERIFY(text.startsWith(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\""));
        // Fails a file that has the right opening element but little or no drawing inside it.
        QVERIFY(text.count("<rect ") > 48);
        return;
    }
    // One arg() call replaces both %1 marks, so 64 gives "64x64".
    const QString path =
        prefix_.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/mp3player.png").arg(size));
    // A missing or unreadable file gives a null image of size 0 x 0, which the size comparison
    // stops before any pixel is read. Converting to ARGB32 makes the pixel values comparable
    // whatever format the PNG was stored in.
    const QImage icon = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(size, size));
    // Sizes 16, 32 and 48 are checked for their dimensions only; the block comparison below is for
    // 64, 128 and 256.
    if (size <= 48) return;
    // The large ones are the 32-pixel art, each of its pixels a square block.
    const QImage art =
        QImage(prefix_.filePath(QStringLiteral("share/icons/hicolor/32x32/apps/mp3player.png")))
            .convertToFormat(QImage::Format_ARGB32);
    // Gives 2, 4 and 8 for sizes 64, 128 and 256. Integer division then maps a whole block to one
    // art pixel: at size 128, x from 4 to 7 all give 7 / 4 = 1. A size that is no multiple of 32
    // would break this mapping.
    const int factor = size / 32;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (icon.pixel(x, y) != art.pixel(x / factor, y / factor))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is not the art's").arg(x).arg(y)));
    QVERIFY(icon.pixel(size / 2, size / 2) != icon.pixel(0, 0));  // not one flat colour
}

void TestInstall::actions_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("exec");
    QTest::newRow("play-pause") << "play-pause"
                                << "mp3player --play-pause";
    QTest::newRow("next") << "next"
                          << "mp3player --next";
    QTest::newRow("previous") << "previous"
                              << "mp3player --previous";
    QTest::newRow("stop") << "stop"
                          << "mp3player --stop";
}

void TestInstall::actions() {
    QFETCH(QString, action);
    // Each action has a group of its own in the same file, so "next" is looked up in "[Desktop
    // Action next]".
    const auto keys =
        ::desktopEntry(prefix_.filePath(QStringLiteral("share/applications/mp3player.desktop")),
                       QStringLiteral("[Desktop Action %1]").arg(action));
    QVERIFY(!keys.value(QStringLiteral("Name")).isEmpty());
    // QTEST compares with the row's "exec" column directly, so that column needs no QFETCH.
    QTEST(keys.value(QStringLiteral("Exec")), "exec");
}

void TestInstall::folderEntryIsOfferedNotDefault() {
    const auto keys = ::desktopEntry(
        prefix_.filePath(QStringLiteral("share/applications/mp3player-folder.desktop")));
    // NoDisplay keeps this entry out of the menus while its MimeType still offers the player for
    // folders.
    QCOMPARE(keys.value(QStringLiteral("MimeType")), QStringLiteral("inode/directory;"));
    QCOMPARE(keys.value(QStringLiteral("NoDisplay")), QStringLiteral("true"));
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("mp3player %f"));

    // Beside a file manager that the desktop names the default for folders (as
    // each desktop's mimeapps.list does), the player is offered and that default
    // stands; the main entry offers no folders.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    const QString update =
        QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    // The three comparisons above have already run, so a machine without these tools still checks
    // the entry itself and skips only the part that asks the desktop.
    if (gio.isEmpty() || update.isEmpty()) QSKIP("gio or update-desktop-database is not installed");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString system = home.filePath(QStringLiteral("system/applications"));
    QVERIFY(QDir().mkpath(system));
    QFile files(system + QStringLiteral("/files.desktop"));
    QVERIFY(files.open(QIODevice::WriteOnly));
    files.write(
        "[Desktop Entry]\nType=Application\nName=Files\nExec=sh %U\n"
        "MimeType=inode/directory;\n");
    files.close();
    // The part before "-mimeapps.list" is the desktop's name in lower case. It must match the
    // XDG_CURRENT_DESKTOP set further down, or this default is not read.
    QFile defaults(system + QStringLiteral("/test-mimeapps.list"));
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\ninode/directory=files.desktop\n");
    defaults.close();
    // Installed, the cache of the entries' types is made as packages make it.
    QTemporaryDir installed;
    QVERIFY(installed.isValid());
    const QString applications = installed.filePath(QStringLiteral("share/applications"));
    QVERIFY(QDir().mkpath(applications));
    // The entries are copied because update-desktop-database writes its mimeinfo.cache into the
    // directory it is given, and the installed tree should stay as the install step left it.
    for (const char* name : {"mp3player.desktop", "mp3player-folder.desktop"})
        QVERIFY(QFile::copy(prefix_.filePath(QStringLiteral("share/applications/") + name),
                            applications + u'/' + QLatin1String(name)));
    // Both directories need the cache, as GIO looks there to learn which entries handle a type.
    for (const QString& dir : {applications, system}) QCOMPARE(run(update, {dir}).exitCode, 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               prefix_.filePath(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    // The player's directory stands before the file manager's, so search order alone does not
    // favour files.desktop as the default. /usr/share comes last and keeps the system's MIME
    // database within reach.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), installed.filePath(QStringLiteral("share")) + u':' +
                                                    home.filePath(QStringLiteral("system")) +
                                                    QStringLiteral(":/usr/share"));
    // These directories are never created by the test, so the associations of the user or the
    // machine that runs it cannot change the answer.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("none")));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("test"));
    const Run folder = run(gio, {QStringLiteral("mime"), QStringLiteral("inode/directory")}, env);
    QVERIFY2(folder.exitCode == 0, folder.err.constData());
    const QList<QByteArray> lines = folder.out.split('\n');
    // Only the end of the first line is compared, so the wording ahead of the default's name does
    // not matter.
    QVERIFY2(!lines.isEmpty() && lines[0].endsWith(": files.desktop"), folder.out.constData());
    // The handlers are listed one to a line after a tab. contains() on the split list wants a
    // whole line to be equal, so a name inside other text does not count.
    QVERIFY2(lines.contains("\tmp3player-folder.desktop"), folder.out.constData());
    QVERIFY2(!lines.contains("\tmp3player.desktop"), folder.out.constData());
    // The music itself still has the player.
    const Run music = run(gio, {QStringLiteral("mime"), QStringLiteral("audio/mpeg")}, env);
    QVERIFY2(music.out.split('\n').contains("\tmp3player.desktop"), music.out.constData());
}

void TestInstall::desktopFilesValidate_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("main") << "mp3player.desktop";
    QTest::newRow("folders") << "mp3player-folder.desktop";
}

void TestInstall::desktopFilesValidate() {
    QFETCH(QString, file);
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed");
    const Run r = run(validator, {prefix_.filePath(QStringLiteral("share/applications/") + file)});
    const QByteArray said = r.out + r.err;
    // The validator can exit with 0 and still print warnings or hints, so its output must be empty
    // as well.
    QVERIFY2(r.exitCode == 0 && said.isEmpty(), said.constData());
}

void TestInstall::metainfoValidates() {
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (validator.isEmpty()) QSKIP("appstreamcli is not installed (package appstream)");
    const QString metainfo =
        prefix_.filePath(QStringLiteral("share/metainfo/io.github.mp3player.metainfo.xml"));
    QVERIFY(QFileInfo::exists(metainfo));
    // --no-net keeps the result independent of the network, and --pedantic reports the least
    // severe findings too. Only the exit code decides; the output is there for the failure
    // message.
    const Run file = run(validator, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                     QStringLiteral("--pedantic"), metainfo});
    QVERIFY2(file.exitCode == 0, (file.out + file.err).constData());
    // The tree: the launchable names a desktop entry that is installed beside it.
    const Run tree = run(
        validator, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix_.path()});
    QVERIFY2(tree.exitCode == 0, (tree.out + tree.err).constData());
}

void TestInstall::manPageRendersClean() {
    const QString page = prefix_.filePath(QStringLiteral("share/man/man1/mp3player.1"));
    QVERIFY(QFileInfo::exists(page));
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    if (groff.isEmpty() || man.isEmpty()) QSKIP("groff or man is not installed (package man-db)");
    // -ww turns on all of groff's warnings and -z drops the formatted page. A warning alone does
    // not change the exit code, so stderr has to be empty too.
    const Run checked =
        run(groff, {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"), page});
    QVERIFY2(checked.exitCode == 0 && checked.err.isEmpty(), checked.err.constData());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed width keeps line breaks, and any warnings about them, the same on every terminal.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    env.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
    // -l reads the page as a local file, so a manual page already installed on the system is not
    // picked up in its place.
    const Run shown = run(man, {QStringLiteral("--warnings"), QStringLiteral("-l"), page}, env);
    QVERIFY2(shown.exitCode == 0 && shown.err.isEmpty(), shown.err.constData());
    // A heading must fill a line from its first column. The word "OPTIONS" within a sentence or on
    // an indented line does not match.
    for (const char* section :
         {"NAME", "SYNOPSIS", "OPTIONS", "KEYS", "MPRIS", "EXIT STATUS", "DIAGNOSTICS"})
        QVERIFY2(shown.out.contains("\n" + QByteArray(section) + "\n"), section);
}

// Whatever the program's own help lists, the manual lists too.
void TestInstall::manPageNamesEveryOption() {
    const Run help =
        run(prefix_.filePath(QStringLiteral("bin/mp3player")), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QFile page(prefix_.filePath(QStringLiteral("share/man/man1/mp3player.1")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // The dashes must follow the start of the text, white space or a comma, and the second capture
    // is the name without them: "-h, --help" gives "help". The name ends at the first character
    // that is neither a lower-case letter nor a hyphen, so "=VALUE" is left off.
    static const QRegularExpression option(QStringLiteral("(^|[\\s,])--([a-z][a-z-]*)"));
    int seen = 0;
    // hasNext() only looks ahead; next() in the body moves on, and the loop's last part counts the
    // match.
    for (auto m = option.globalMatch(QString::fromUtf8(help.out)); m.hasNext(); ++seen) {
        const QString name = m.next().captured(2);
        // groff spells a hyphen of an option as \-.
        const QByteArray escaped = "\\-\\-" + name.toUtf8().replace("-", "\\-");
        // For play-pause the text looked for is \-\-play\-pause, with each hyphen escaped.
        QVERIFY2(text.contains(escaped), qPrintable(name));
    }
    // With empty or reworded help the loop would find nothing and pass without checking anything,
    // so a minimum is asked for.
    QVERIFY2(seen >= 2, help.out.constData());
}

// QFileInfo answers false for a file that does not exist, so the one check covers both a missing
// program and one without execute permission.
void TestInstall::program() {
    // The entry's Exec must find the program on PATH once the prefix's bin is on it.
    QVERIFY(QFileInfo(prefix_.filePath(QStringLiteral("bin/mp3player"))).isExecutable());
}

// CMake's project version is the one the program prints, the software centre's
// newest release and the package's newest changelog entry, on one date.
void TestInstall::oneVersion() {
    const QString version = QStringLiteral(PROJECT_VERSION);
    const Run printed =
        run(prefix_.filePath(QStringLiteral("bin/mp3player")), {QStringLiteral("--version")});
    QCOMPARE(printed.exitCode, 0);
    // The output must be exactly this one line, its newline included.
    QCOMPARE(QString::fromUtf8(printed.out), QStringLiteral("mp3player %1\n").arg(version));

    QFile metainfo(
        prefix_.filePath(QStringLiteral("share/metainfo/io.github.mp3player.metainfo.xml")));
    QVERIFY(metainfo.open(QIODevice::ReadOnly | QIODevice::Text));
    // The version attribute must come directly before the date. match() returns the first hit in
    // the file, so the newest release has to be listed first.
    static const QRegularExpression release(
        QStringLiteral("<release version=\"([^\"]+)\" date=\"([0-9-]+)\""));
    const auto newest = release.match(QString::fromUtf8(metainfo.readAll()));
    QVERIFY2(newest.hasMatch(), "the metainfo has no release");
    QCOMPARE(newest.captured(1), version);

    // The first entry: "mp3player (VERSION) DIST; urgency=U", then its trailer line
    // " -- NAME <ADDRESS>  DATE".
    QFile changelog(QStringLiteral(SOURCE_DIR "/debian/changelog"));
    QVERIFY(changelog.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(changelog.readAll());
    // Without the multiline option ^ matches only at the start of the file, which ties the match
    // to the first entry. The dot crosses lines here, and the lazy .*? stops at the nearest
    // trailer; a greedy one would run on to the last trailer and pair the newest version with the
    // oldest date.
    static const QRegularExpression entry(
        QStringLiteral("^mp3player \\(([^)]+)\\) .*?\n -- [^\n]*>  ([^\n]+)\n"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto first = entry.match(text);
    QVERIFY2(first.hasMatch(), qPrintable(text.left(200)));
    QCOMPARE(first.captured(1), version);
    const QDateTime when = QDateTime::fromString(first.captured(2), Qt::RFC2822Date);
    QVERIFY2(when.isValid(), qPrintable(first.captured(2)));
    // The date is taken in the UTC offset written in the trailer, not in local time, so the result
    // does not depend on the time zone of the machine. Qt::ISODate gives the year-month-day form
    // that the metainfo uses.
    QCOMPARE(when.date().toString(Qt::ISODate), newest.captured(2));
}

// Starts a QCoreApplication, so the test needs no display; QImage works without one.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
