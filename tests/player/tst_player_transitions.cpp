// SPDX-License-Identifier: GPL-3.0-or-later
// The player where one thing gives way to the next: commands at a join to a
// next file, and the length scans behind every track, on fake decoders and a
// capturing output.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

#include "FakeTrack.h"
#include "PlayerRig.h"
#include "StderrCapture.h"

using fake::kRate;
using rig::frameAt;
using rig::Rig;

namespace {

constexpr int kFirstFrames = 2 * kRate;  // "index:2", then "dc:0.5"
constexpr int kNextFrames = kRate / 2;
constexpr int kDcFrame = fake::kModulus;  // what frameOf reads in a "dc" frame

// The threads of this process whose name starts with `prefix`.
int threadsNamed(const QString& prefix) {
    int n = 0;
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix.toUtf8())) ++n;
    }
    return n;
}

}  // namespace

class TestPlayerTransitions : public QObject {
    Q_OBJECT
  private slots:
    void commandsAtAJoinActOnTheTrackHeard_data();
    void commandsAtAJoinActOnTheTrackHeard();
    void aTrackIsScannedOnceAndNeverByTheDecoderThatPlays();
    void aSeekBeforeTheLengthIsKnownWaitsAndPlaysOn();
    void aFailedScanSaysSoAndThePlayingGoesOn();
    void quickTrackChangesKeepOneScanThread();
    void destroyingDuringAScanEndsSoon();
};

void TestPlayerTransitions::commandsAtAJoinActOnTheTrackHeard_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("at");      // the stream frame handed over when it is asked
    QTest::addColumn<int>("target");  // the frame of the first track heard next
    const QList<QPair<const char*, int>> moments{
        {"50 ms before the join", kFirstFrames - kRate / 20},
        {"in the last fade's length", kFirstFrames - kRate / 400},
        {"the join queued", kFirstFrames + 1}};
    for (const auto& [moment, at] : moments) {
        QTest::addRow("seek, %s", moment) << "seek" << at << kRate;
        QTest::addRow("pause, seek, resume, %s", moment) << "pause-seek-resume" << at << kRate;
        QTest::addRow("Play while playing, %s", moment) << "play" << at << 0;
    }
}

// "index:2" is followed by "dc:0.5". Whatever of the next file is queued
// already, the command acts on the first: it goes on from the frame asked to
// its end, and then the whole next file follows it, from its first frame.
void TestPlayerTransitions::commandsAtAJoinActOnTheTrackHeard() {
    QFETCH(QString, action);
    QFETCH(int, at);
    QFETCH(int, target);
    Rig rig(2.0);
    std::atomic<bool> asked{false};
    std::atomic<std::size_t> askedAt{0};
    // Asked on the player's thread the moment frame `at` is handed over.
    rig.capture->onAppend = [&](std::size_t frames) {
        if (frames < std::size_t(at) || asked.exchange(true)) return;
        askedAt = frames;
        if (action == "seek") rig.seek(target / kRate);
        if (action == "pause-seek-resume") rig.player->Pause();
        if (action == "play") rig.player->Play();
    };
    rig.play("index:2");
    rig.player->NextTrackFile("dc:0.5");
    QTRY_VERIFY_WITH_TIMEOUT(asked, 5000);
    if (action == "pause-seek-resume") {
        QTRY_VERIFY(rig.capture->lastLeft() == 0.0f);
        QVERIFY(!rig.log.contains("TrackAdvanced:dc:0.5"));  // paused in the first
        rig.seek(target / kRate);
        rig.player->Play();
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackEnded"), 5000);

    const auto s = rig.capture->samples();
    const std::size_t total = s.size() / 2;
    // Where the first track is heard again: at the frame asked, not running on.
    std::size_t from = askedAt;
    const int want = target % fake::kModulus;
    while (from < total &&
           !(frameAt(s, from) == want &&
             frameAt(s, from - 1) != (target - 1 + fake::kModulus) % fake::kModulus))
        ++from;
    QVERIFY2(from < total, "the frame asked is never heard");
    // Before it, at most a fade-out's worth of what was queued.
    QVERIFY2(from - askedAt <= std::size_t(kRate / 10),
             qPrintable(QString::number(from - askedAt)));
    // From there every frame of the first track to its end, in order.
    const std::size_t firstEnd = from + std::size_t(kFirstFrames - target);
    QVERIFY(firstEnd <= total);
    for (std::size_t i = from; i < firstEnd; ++i)
        QCOMPARE(frameAt(s, i), int((target + int(i - from)) % fake::kModulus));
    // Then the whole next file: its first frame unfaded, joined sample to sample.
    QCOMPARE(s[2 * firstEnd], 0.5f);
    QCOMPARE(total - firstEnd, std::size_t(kNextFrames));
    for (std::size_t i = firstEnd; i + 1 < total; ++i) QCOMPARE(frameAt(s, i), kDcFrame);
    // One move-on, once the next file's first frame is heard; the time said
    // where the first track went.
    QCOMPARE(rig.log.count("TrackAdvanced:dc:0.5"), 1);
    QCOMPARE(rig.framesAtAdvance.size(), 1);
    QVERIFY(rig.framesAtAdvance[0] >= firstEnd);
    const qsizetype advanced = rig.log.indexOf("TrackAdvanced:dc:0.5");
    QVERIFY(rig.log.mid(0, advanced).contains(QString("PositionTick:%1").arg(target / kRate)));
}

// The scan's length and index reach the decoder that plays: no seek, no Play
// after Stop and no second Play needs a scan of its own.
void TestPlayerTransitions::aTrackIsScannedOnceAndNeverByTheDecoderThatPlays() {
    Rig rig;
    rig.play("index:3");
    QTRY_VERIFY(rig.log.contains("LengthKnown:3") && rig.capture->frames() > kRate / 4);
    rig.seek(2);
    QTRY_VERIFY(rig.ticks.contains(2));
    rig.player->Stop();
    QTRY_VERIFY(rig.capture->lastLeft() == 0.0f);
    rig.seek(1);  // where the next Play starts
    rig.player->Play();
    QTRY_VERIFY(rig.ticks.count(1) >= 1 && rig.capture->frames() > 2 * kRate / 3);
    rig.player->Pause();
    rig.seek(2);
    rig.player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.heardTheEnd(3), 5000);
    QCOMPARE(rig.source.scans.load(), 1);
    QCOMPARE(rig.source.untoldSeeks.load(), 0);
    QCOMPARE(rig.source.opens.load(), 2);  // the decoder that plays, and the scan's
}

// A seek asked while the scan runs is made once it is done; meanwhile the
// sound goes on where it was, without a gap.
void TestPlayerTransitions::aSeekBeforeTheLengthIsKnownWaitsAndPlaysOn() {
    Rig rig;
    rig.source.holdScans = true;
    rig.play("index:3");
    QTRY_VERIFY(rig.capture->frames() > kRate / 4);
    rig.seek(2);
    const std::size_t asked = rig.capture->frames();
    QTRY_VERIFY(rig.capture->frames() > asked + kRate / 2);
    QVERIFY(rig::jumpsIn(rig.capture->samples()).isEmpty());
    QVERIFY(!rig.log.join(' ').contains("LengthKnown"));
    rig.source.releaseScans();
    QTRY_VERIFY_WITH_TIMEOUT(rig.heardTheEnd(3), 5000);
    const auto s = rig.capture->samples();
    const auto jumps = rig::jumpsIn(s);
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(frameAt(s, jumps[0]), 2 * kRate % fake::kModulus);
    QCOMPARE(s.size() / 2 - jumps[0], std::size_t(kRate));
    QCOMPARE(rig.source.untoldSeeks.load(), 0);
    QVERIFY(rig.log.indexOf("LengthKnown:3") < rig.log.lastIndexOf("PositionTick:2"));
}

// A file whose length cannot be found plays all the same, from its start to
// its end; a seek in it is refused with a reason, not guessed.
void TestPlayerTransitions::aFailedScanSaysSoAndThePlayingGoesOn() {
    StderrCapture err;
    Rig rig;
    rig.source.failScans = true;
    rig.play("index:2");
    QTRY_VERIFY(err.text().contains("index:2: cannot measure: the frames cannot be counted"));
    rig.seek(1);
    QTRY_VERIFY(err.text().contains("index:2: cannot seek: its length could not be measured"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackEnded"), 5000);
    QCOMPARE(err.text().count('\n'), 2);
    const auto s = rig.capture->samples();
    QCOMPARE(s.size() / 2, std::size_t(2 * kRate));
    QVERIFY(rig::jumpsIn(s).isEmpty());
    QVERIFY(!rig.log.join(' ').contains("LengthKnown"));
    QCOMPARE(rig.ticks, QList<int>{0});  // no second past zero without a length
    // Stopped, a seek is for the next Play: said again, and it plays from the start.
    rig.seek(1);
    rig.player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log.count("TrackEnded"), 2, 5000);
    QCOMPARE(err.text().count("index:2: cannot seek: its length could not be measured"), 2);
    QCOMPARE(rig.capture->frames(), std::size_t(4 * kRate));
}

// Moving down a list quickly: the scans of tracks left behind are dropped or
// cancelled, on one thread; the last one's is done.
void TestPlayerTransitions::quickTrackChangesKeepOneScanThread() {
    Rig rig;
    rig.source.holdScans = true;
    rig.play("index:5");
    QTRY_COMPARE(rig.source.scans.load(), 1);
    for (int i = 0; i < 20; ++i) rig.play(QString("index:%1").arg(6 + i));
    QTRY_VERIFY(rig.log.contains("TagTexts:index:25"));
    // Each held scan was let go once its track was left, and one still
    // queued when its track was left was never begun: the last one's runs.
    QTRY_VERIFY(rig.source.scans.load() >= 2);
    QVERIFY(rig.source.scans.load() <= 21);
    QTRY_COMPARE(threadsNamed("mp3 length scan"), 1);  // an earlier rig's may be ending
    rig.source.releaseScans();
    QTRY_VERIFY(rig.log.contains("LengthKnown:25"));
    QCOMPARE(rig.log.filter("LengthKnown").size(), 1);
}

void TestPlayerTransitions::destroyingDuringAScanEndsSoon() {
    Rig rig(1.0);
    rig.source.holdScans = true;
    rig.play("index:5");
    rig.player->NextTrackFile("index:6");
    QTRY_VERIFY(rig.source.scans.load() == 1 && rig.capture->frames() > kRate / 4);
    QElapsedTimer clock;
    clock.start();
    rig.player.reset();
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    // A joined thread may stay listed for a moment while the kernel reaps it;
    // one left running would stay, its scan still held.
    QTRY_COMPARE(threadsNamed("mp3 length scan"), 0);
}

QTEST_GUILESS_MAIN(TestPlayerTransitions)
#include "tst_player_transitions.moc"
