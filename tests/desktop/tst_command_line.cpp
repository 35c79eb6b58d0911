// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line asks for, read from arguments as the program gets
// them: the verbs, the paths and file:// URIs (a name's bytes kept), and the
// usage errors.
#include <QTest>

#include "desktop/CommandLine.h"
#include "engine/LocalPath.h"

// Feeds argument lists to desktop::parseCommandLine and compares the exit status, verb and path it
// gives back. The rows of reads_data drive reads, which works from ready-made QStrings. The last
// test starts one step earlier, from a raw argv passed through desktop::argumentsOf, because a
// name's bytes could already be lost in that conversion. Paths are compared as bytes, through
// engine::bytesOfPath, so a name that is not valid UTF-8 still counts as equal only when it is
// unchanged.
class TestCommandLine : public QObject {
    Q_OBJECT
  private slots:
    void reads_data();
    void reads();
    void aNameThatIsNotUtf8KeepsItsBytes();
};

void TestCommandLine::reads_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");  // -1: the program goes on
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QByteArray>("path");  // its bytes
    QTest::newRow("nothing") << QStringList{} << -1 << "" << QByteArray();
    QTest::newRow("a path") << QStringList{"music/a.mp3"} << -1 << "" << QByteArray("music/a.mp3");
    QTest::newRow("a file URI") << QStringList{"file:///music/a%20b.mp3"} << -1 << ""
                                << QByteArray("/music/a b.mp3");
    QTest::newRow("localhost") << QStringList{"file://localhost/music/a.mp3"} << -1 << ""
                               << QByteArray("/music/a.mp3");
    // 0xE9 followed by an ASCII letter is not valid UTF-8, so the expected path is spelled in raw
    // bytes. In the literal, the t and the dot end each hex escape, as neither is a hex digit.
    QTest::newRow("escaped bytes that are not UTF-8")
        << QStringList{"file:///music/%E9t%E9.mp3"} << -1 << ""
        << QByteArray("/music/\xe9t\xe9.mp3");
    QTest::newRow("a fragment is no part of the path")
        << QStringList{"FILE:///music/a.mp3#x"} << -1 << "" << QByteArray("/music/a.mp3");
    QTest::newRow("another host") << QStringList{"file://far/music/a.mp3"} << 2 << ""
                                  << QByteArray();
    QTest::newRow("--play") << QStringList{"--play"} << -1 << "Play" << QByteArray();
    QTest::newRow("--pause") << QStringList{"--pause"} << -1 << "Pause" << QByteArray();
    QTest::newRow("--play-pause") << QStringList{"--play-pause"} << -1 << "PlayPause"
                                  << QByteArray();
    QTest::newRow("--stop") << QStringList{"--stop"} << -1 << "Stop" << QByteArray();
    QTest::newRow("--next") << QStringList{"--next"} << -1 << "Next" << QByteArray();
    QTest::newRow("--previous") << QStringList{"--previous"} << -1 << "Previous" << QByteArray();
    QTest::newRow("two verbs") << QStringList{"--play", "--stop"} << 2 << "" << QByteArray();
    QTest::newRow("a verb and a path")
        << QStringList{"--next", "/music"} << 2 << "" << QByteArray();
    QTest::newRow("two paths") << QStringList{"/a", "/b"} << 2 << "" << QByteArray();
}

void TestCommandLine::reads() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    // Arguments arrive as in argv, with the program's name first, so the rows leave it out and it
    // is added here.
    arguments.prepend("mp3player");
    const desktop::CommandLine command = desktop::parseCommandLine(arguments);
    QCOMPARE(command.exitStatus.value_or(-1), status);
    // A row with a usage error ends here, so its empty verb and path are not compared.
    if (status >= 0) return;
    QTEST(command.verb, "verb");
    QTEST(QByteArray::fromStdString(engine::bytesOfPath(command.path)), "path");
}

void TestCommandLine::aNameThatIsNotUtf8KeepsItsBytes() {
    char program[] = "mp3player";
    char name[] = "/music/\xe9t\xe9.mp3";
    char* argv[] = {program, name};
    const desktop::CommandLine command = desktop::parseCommandLine(desktop::argumentsOf(2, argv));
    QCOMPARE(engine::bytesOfPath(command.path), std::string(name));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
