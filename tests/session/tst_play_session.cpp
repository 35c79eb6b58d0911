// SPDX-License-Identifier: GPL-3.0-or-later
// What plays next, through the real window, the real session and the real
// engine on fake decoders: every loop mode, with and without shuffle, meets
// files that cannot play, a playing file deleted and its folder removed.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "FileSource.h"
#include "RunTimers.h"
#include "StderrCapture.h"
#include "app/Form1.h"
#include "desktop/WatchedPlayer.h"
#include "engine/Player.h"
#include "library/FileList.h"
#include "session/PlaySession.h"

namespace {

using Loop = session::PlaySession::Loop;

// A track of 2 s, played as fast as the engine's short queue lets it (about
// twice real time).
constexpr int kTrackSeconds = 2;
constexpr double kSpeed = 4.0;

}  // namespace

class TestPlaySession : public QObject {
    Q_OBJECT
  private slots:
    void init() { app::SkinTimer::setManualPacing(true); }
    void whatFollowsMeetsFaults_data();
    void whatFollowsMeetsFaults();
};

void TestPlaySession::whatFollowsMeetsFaults_data() {
    QTest::addColumn<int>("loop");
    QTest::addColumn<bool>("shuffle");
    QTest::addColumn<QString>("files");  // in the list's order; "!" cannot play
    QTest::addColumn<QString>("fault");  // "", "delete" the playing file, "remove" the folder
    // The files heard, in order; for a loop that goes on, its first three.
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<bool>("ends");           // playback ends, Stopped
    QTest::addColumn<QStringList>("saidOf");  // the subjects of the lines on standard error
    const int none = int(Loop::None), track = int(Loop::Track), list = int(Loop::Playlist);
    const QString next = "a b!", everyOther = "a b! c d!", two = "a b";
    const QString folder = "<folder>";
    for (bool shuffle : {false, true}) {
        const char* s = shuffle ? ", shuffle" : "";
        auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s%s", name, s); };
        row("no loop, next broken") << none << shuffle << next << "" << QStringList{"a"} << true
                                    << QStringList{"b.mp3", folder};
        row("no loop, every other broken")
            << none << shuffle << everyOther << "" << QStringList{"a", "c"} << true
            << QStringList{"b.mp3", "d.mp3", folder};
        row("no loop, playing deleted")
            << none << shuffle << two << "delete" << QStringList{"a", "b"} << true << QStringList{};
        row("no loop, folder removed") << none << shuffle << two << "remove" << QStringList{"a"}
                                       << true << QStringList{folder};
        row("track loop, next broken") << track << shuffle << next << ""
                                       << QStringList{"a", "a", "a"} << false << QStringList{};
        row("track loop, every other broken")
            << track << shuffle << everyOther << "" << QStringList{"a", "a", "a"} << false
            << QStringList{};
        row("track loop, playing deleted") << track << shuffle << two << "delete"
                                           << QStringList{"a"} << true << QStringList{folder};
        row("track loop, folder removed") << track << shuffle << two << "remove" << QStringList{"a"}
                                          << true << QStringList{folder};
        // Round the list: what can play comes again, what cannot is never tried again.
        row("list loop, next broken") << list << shuffle << next << "" << QStringList{"a", "a", "a"}
                                      << false << QStringList{"b.mp3"};
        row("list loop, every other broken")
            << list << shuffle << everyOther << "" << QStringList{"a", "c", "a"} << false
            << QStringList{"b.mp3", "d.mp3"};
        row("list loop, playing deleted") << list << shuffle << two << "delete"
                                          << QStringList{"a", "b", "b"} << false << QStringList{};
        row("list loop, folder removed") << list << shuffle << two << "remove" << QStringList{"a"}
                                         << true << QStringList{folder};
    }
}

void TestPlaySession::whatFollowsMeetsFaults() {
    QFETCH(int, loop);
    QFETCH(bool, shuffle);
    QFETCH(QString, files);
    QFETCH(QString, fault);
    QFETCH(QStringList, heard);
    QFETCH(bool, ends);
    QFETCH(QStringList, saidOf);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (QString f : files.split(' ')) {
        const bool broken = f.endsWith('!');
        QFile out(dir.filePath(f.remove('!') + ".mp3"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(broken ? "not sound" : QByteArray("index:") + QByteArray::number(kTrackSeconds));
    }
    FileSource files_;
    auto capture = std::make_shared<fake::Capture>();
    auto engine = std::make_unique<engine::Player>(
        std::make_unique<fake::CaptureOutput>(capture, kSpeed), files_.source());
    auto watched = std::make_unique<desktop::WatchedPlayer>(std::move(engine));
    desktop::WatchedPlayer& player = *watched;
    app::Form1 form(std::move(watched));
    runTimersOut(form);
    form.ПУТЬ->setText(dir.path());
    form.File1->setPath(dir.path());
    QTRY_VERIFY(!form.File1->names().isEmpty());
    form.session().setLoop(Loop(loop));
    form.session().setShuffle(shuffle);

    // What is heard: each file started, with the last second of it heard.
    QStringList started;
    QList<int> lastTick;
    auto start = [&](const QString& path) {
        started << QFileInfo(path).completeBaseName();
        lastTick << -1;
    };
    QObject::connect(form.File1, &library::FileList::Click, [&] { start(form.File1->FileName()); });
    QObject::connect(&player, &engine::PlayerInterface::TrackAdvanced, start);
    QObject::connect(&player, &engine::PlayerInterface::PositionTick, [&](qint32 s) {
        if (!lastTick.isEmpty()) lastTick.last() = s;
    });
    QSignalSpy length(&player, &engine::PlayerInterface::LengthKnown);
    QSignalSpy ended(&player, &engine::PlayerInterface::TrackEnded);
    StderrCapture said;

    QVERIFY(form.File1->select("a.mp3"));
    // The file and the one to follow it are open, each by its decoder and its
    // scan (the track loop's second round is measured from the first): the
    // fault comes while it plays.
    QTRY_VERIFY(!length.isEmpty());
    if (!fault.isEmpty()) {
        const QString a = dir.filePath("a.mp3"), b = dir.filePath("b.mp3");
        if (loop == int(Loop::Track))
            QTRY_VERIFY(files_.opensOf(a) >= 3);
        else
            QTRY_VERIFY(files_.opensOf(a) >= 2 && files_.opensOf(b) >= 2);
    }
    if (fault == "delete") QVERIFY(QFile::remove(dir.filePath("a.mp3")));
    if (fault == "remove") QVERIFY(dir.remove());

    if (ends) {
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
        QCOMPARE(player.state(), desktop::WatchedPlayer::State::Stopped);
        // Nothing more comes: no file is tried again, nothing is said again.
        const QString atEnd = said.text();
        QTest::qWait(300);
        QCOMPARE(said.text(), atEnd);
        QCOMPARE(started, heard);
        QCOMPARE(ended.count(), 1);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(started.size() >= heard.size(), 20000);
        QCOMPARE(started.mid(0, heard.size()), heard);
        QCOMPARE(player.state(), desktop::WatchedPlayer::State::Playing);
        QVERIFY(ended.isEmpty());
    }
    // Every file left was heard to its last second, the last one to its very end.
    for (int i = 0; i < heard.size() - (ends ? 0 : 1); ++i)
        QVERIFY2(lastTick[i] == (ends && i == heard.size() - 1 ? kTrackSeconds : kTrackSeconds - 1),
                 qPrintable(QStringLiteral("%1: last tick %2").arg(started[i]).arg(lastTick[i])));

    // The lines said: those expected, each once, in any order (shuffle tries
    // the broken files in any order). Besides them, the track loop's file
    // taken away may say so once: its second round has its length checked
    // against the file, which may come before or after the fault.
    QStringList subjects;
    for (const QString& line : said.text().split('\n', Qt::SkipEmptyParts)) {
        const QString subject = line.section(QStringLiteral(": "), 1, 1);
        const QString name =
            subject == dir.path() ? QStringLiteral("<folder>") : QFileInfo(subject).fileName();
        QVERIFY2(!subjects.contains(name), qPrintable(line));
        subjects << name;
        const bool measuredAgain = loop == int(Loop::Track) && !fault.isEmpty() && name == "a.mp3";
        if (!saidOf.contains(name) && measuredAgain)
            QVERIFY2(line.endsWith(QStringLiteral(": no such file or folder")), qPrintable(line));
        else
            QVERIFY2(saidOf.removeOne(name), qPrintable(line));
    }
    QVERIFY2(saidOf.isEmpty(), qPrintable(saidOf.join(", ") + " not said"));
}

QTEST_MAIN(TestPlaySession)
#include "tst_play_session.moc"
