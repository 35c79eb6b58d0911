// SPDX-License-Identifier: GPL-3.0-or-later
// The player against fake decoders and a capturing output: what the window
// relies on, checked on the exact samples a device would get.
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "FakeTrack.h"
#include "PlayerRig.h"
#include "StderrCapture.h"
#include "engine/GainRamp.h"
#include "engine/Player.h"
#include "engine/VolumeCurve.h"
#include "engine/displays/VisualRing.h"

using fake::kRate;

using rig::eventsOf;
using rig::frameAt;
using rig::jumpsIn;
using rig::Rig;

class TestPlayer : public QObject {
    Q_OBJECT
  private slots:
    void eventsComeInOrderFromThePlayersThreads();
    void lengthComesBeforeAnyNonzeroTick();
    void endPlaysEveryFrameOnceAndPlayStartsAgain();
    void seekLandsOnTheSample_data();
    void seekLandsOnTheSample();
    void seekWhileStoppedSetsWhereTheNextPlayStarts_data();
    void seekWhileStoppedSetsWhereTheNextPlayStarts();
    void pauseResumesAtTheSameSample_data();
    void pauseResumesAtTheSameSample();
    void fadesMakeNoClick_data();
    void fadesMakeNoClick();
    void volumeCurveIsEvenInDecibels();
    void gainRampRewoundGivesTheSameGainsAgain();
    void volumeStartsFullAndFollowsTheCurve();
    void badFileSaysWhyShowsNothingPlayingAndTheNextPlays();
    void bitrateBeyond16BitsIsHeldAtTheTop();
    void noDeviceKeepsTimeAndTheNextPlayTriesAgain();
    void visualDataAtDisplayPaceWhileSoundPlays();
    void visualDataOnlyWhileTheDisplaysCanBeSeen();
    void visualDataEndsWithTheSound_data();
    void visualDataEndsWithTheSound();
    void destroyingWhilePlayingEndsSoonAndSilently();
    void nextFileJoinsSampleToSample();
    void slowTagsDelayOnlyTheTexts();
    void tagsOutOfMemoryNameTheFile();
    void nextFileOfAnotherRateJoinsWithoutAClick();
    void unplayableNextIsSkipped_data();
    void unplayableNextIsSkipped();
    void moveOnCancelled_data();
    void moveOnCancelled();
};

void TestPlayer::eventsComeInOrderFromThePlayersThreads() {
    Rig rig;
    rig.play("index:2.5");
    QTRY_VERIFY_WITH_TIMEOUT(rig.heardTheEnd(2), 5000);
    QVERIFY(!rig.source.openedOnCaller);
    const int firstMoving =
        int(std::find_if(rig.ticks.begin(), rig.ticks.end(), [](int s) { return s > 0; }) -
            rig.ticks.begin());
    const int firstMovingAt =
        int(rig.log.indexOf(QString("PositionTick:%1").arg(rig.ticks[firstMoving])));
    for (const char* e : {"TagTexts:index:2.5", "StreamInfo:128,8000,2", "LengthKnown:2"}) {
        QCOMPARE(rig.log.count(e), 1);
        QVERIFY2(rig.log.indexOf(e) < firstMovingAt, qPrintable(rig.log.join(' ')));
    }
    QVERIFY(std::is_sorted(rig.ticks.begin(), rig.ticks.end()));
    QCOMPARE(rig.ticks, QList<int>({0, 1, 2}));
}

void TestPlayer::lengthComesBeforeAnyNonzeroTick() {
    Rig rig;
    rig.source.holdScans = true;
    rig.play("index:3");
    // Well past the first second heard, and still no length: no tick may move.
    QTRY_VERIFY(rig.capture->frames() > 2 * kRate);
    QVERIFY(std::all_of(rig.ticks.begin(), rig.ticks.end(), [](int s) { return s == 0; }));
    QVERIFY(!rig.log.join(' ').contains("LengthKnown"));
    rig.source.releaseScans();
    QTRY_VERIFY(rig.log.contains("LengthKnown:3"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.heardTheEnd(3), 5000);
    const auto moving = std::find_if(rig.log.begin(), rig.log.end(), [](const QString& e) {
        return e.startsWith("PositionTick:") && e != "PositionTick:0";
    });
    QVERIFY(rig.log.indexOf("LengthKnown:3") < moving - rig.log.begin());
}

void TestPlayer::endPlaysEveryFrameOnceAndPlayStartsAgain() {
    Rig rig;
    rig.play("index:1.5");
    QTRY_COMPARE_WITH_TIMEOUT(rig.capture->frames(), std::size_t(1.5 * kRate), 5000);
    QTRY_VERIFY(rig.heardTheEnd(1));
    rig.player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(rig.capture->frames(), std::size_t(3 * kRate), 5000);
    const auto s = rig.capture->samples();
    QVERIFY(jumpsIn(s) == QList<std::size_t>{std::size_t(1.5 * kRate)});
    QCOMPARE(frameAt(s, 1), 1);
    QCOMPARE(frameAt(s, std::size_t(1.5 * kRate) + 1), 1);
    QCOMPARE(s[s.size() - 2], 0.0f);  // faded out to nothing
}

void TestPlayer::seekLandsOnTheSample_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("frame");  // where sound goes on; -1: the track ends there
    QTest::addColumn<int>("tick");
    QTest::newRow("forward") << 2 << 2 * kRate << 2;
    QTest::newRow("back to the start") << 0 << 0 << 0;
    QTest::newRow("before the start") << -3 << 0 << 0;
    QTest::newRow("past the end") << 99 << -1 << 3;
}

void TestPlayer::seekLandsOnTheSample() {
    QFETCH(int, target);
    QFETCH(int, frame);
    QFETCH(int, tick);
    Rig rig;
    rig.play("index:3");
    QTRY_VERIFY(rig.log.contains("LengthKnown:3") && rig.capture->frames() > kRate / 2);
    const qsizetype ticksBefore = rig.ticks.size();
    rig.seek(target);
    QTRY_VERIFY_WITH_TIMEOUT(rig.heardTheEnd(3), 5000);
    QCOMPARE(rig.ticks[ticksBefore], tick);  // raised after the seek, even when unchanged
    const auto s = rig.capture->samples();
    const auto jumps = jumpsIn(s);
    if (frame < 0) {
        QVERIFY(jumps.isEmpty());
        QVERIFY(s.size() / 2 < std::size_t(3 * kRate));
        return;
    }
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(frameAt(s, jumps[0]), frame % fake::kModulus);
    QCOMPARE(s.size() / 2 - jumps[0], std::size_t(3 * kRate - frame));  // to the end from there
}

void TestPlayer::seekWhileStoppedSetsWhereTheNextPlayStarts_data() {
    QTest::addColumn<bool>("afterTheEnd");  // stopped by the end, not by Stop
    QTest::addColumn<bool>("stopAgain");    // a Stop after the seek
    QTest::addColumn<int>("startFrame");
    QTest::newRow("after Stop") << false << false << 2 * kRate;
    QTest::newRow("after the end") << true << false << 2 * kRate;
    QTest::newRow("Stop after the seek: from the start") << false << true << 0;
}

void TestPlayer::seekWhileStoppedSetsWhereTheNextPlayStarts() {
    QFETCH(bool, afterTheEnd);
    QFETCH(bool, stopAgain);
    QFETCH(int, startFrame);
    Rig rig;
    rig.play("index:3");
    if (afterTheEnd) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.heardTheEnd(3), 5000);
    } else {
        QTRY_VERIFY(rig.ticks.contains(1));
        rig.player->Stop();
        QTRY_VERIFY(rig.capture->lastLeft() == 0.0f);
    }
    const std::size_t before = rig.capture->frames();
    rig.seek(2);
    if (stopAgain) rig.player->Stop();
    QSignalSpy ticks(rig.player.get(), &engine::PlayerInterface::PositionTick);
    QVERIFY(!ticks.wait(200));  // stopped: the seek plays nothing yet
    QCOMPARE(rig.capture->frames(), before);
    rig.player->Play();
    QTRY_VERIFY(rig.capture->frames() > before + kRate / 4);
    const auto s = rig.capture->samples();
    std::size_t first = before;
    while (first < s.size() / 2 && frameAt(s, first) < 0) ++first;  // past the silence
    QCOMPARE(frameAt(s, first), startFrame % fake::kModulus);
    QTRY_VERIFY(!ticks.isEmpty());
    QCOMPARE(ticks.first().at(0).toInt(), startFrame / kRate);
}

void TestPlayer::pauseResumesAtTheSameSample_data() {
    QTest::addColumn<bool>("byPause");
    QTest::newRow("Play resumes") << false;
    QTest::newRow("second Pause resumes") << true;
}

void TestPlayer::pauseResumesAtTheSameSample() {
    QFETCH(bool, byPause);
    Rig rig;
    rig.play("index:2");
    QTRY_VERIFY(rig.ticks.contains(1));
    rig.player->Pause();
    QTRY_VERIFY(rig.capture->lastLeft() == 0.0f);
    const std::size_t pausedAt = rig.capture->frames();
    QSignalSpy ticks(rig.player.get(), &engine::PlayerInterface::PositionTick);
    QVERIFY(!ticks.wait(300));  // halted: no time passes
    QCOMPARE(rig.capture->frames(), pausedAt);
    byPause ? rig.player->Pause() : rig.player->Play();
    QTRY_VERIFY2_WITH_TIMEOUT(rig.heardTheEnd(2), qPrintable(rig.log.join(' ')), 5000);
    const auto s = rig.capture->samples();
    QVERIFY(jumpsIn(s).isEmpty());  // no frame lost or repeated
    QCOMPARE(s.size() / 2, std::size_t(2 * kRate));
}

void TestPlayer::fadesMakeNoClick_data() {
    QTest::addColumn<QString>("action");
    for (const char* a : {"end", "stop", "pause", "seek", "restart", "volume", "new track"})
        QTest::newRow(a) << QString(a);
}

// On a constant signal every sample is the gain: no step between two samples,
// from silence at the start to silence at the end, may be larger than a fade's.
void TestPlayer::fadesMakeNoClick() {
    QFETCH(QString, action);
    Rig rig;
    rig.play("dc:2");
    QTRY_VERIFY(rig.capture->frames() > kRate / 4);
    if (action == "stop") rig.player->Stop();
    if (action == "pause") rig.player->Pause();
    if (action == "seek") rig.seek(1);
    if (action == "restart") rig.player->Play();
    if (action == "volume") rig.player->SetVolume(0), rig.player->SetVolume(100);
    if (action == "new track") rig.play("dc:1");
    const bool halts = action == "stop" || action == "pause";
    QTRY_VERIFY_WITH_TIMEOUT(
        halts ? rig.capture->lastLeft() == 0.0f : rig.heardTheEnd(action == "new track" ? 1 : 2),
        6000);
    auto s = rig.capture->samples();
    s.insert(s.begin(), {0.0f, 0.0f});
    s.insert(s.end(), {0.0f, 0.0f});
    float largest = 0;
    for (std::size_t i = 2; i < s.size(); ++i)
        largest = std::max(largest, std::fabs(s[i] - s[i - 2]));
    const float fadeStep = 0.5f / (kRate * 0.003f);  // a fade of no less than 3 ms
    QVERIFY2(largest <= fadeStep, qPrintable(QString::number(largest)));
}

void TestPlayer::volumeCurveIsEvenInDecibels() {
    QCOMPARE(engine::volumeGain(100), 1.0f);
    QCOMPARE(engine::volumeGain(0), 0.0f);
    QCOMPARE(engine::volumeGain(-5), 0.0f);
    QCOMPARE(engine::volumeGain(150), 1.0f);
    auto db = [](int v) { return 20.0 * std::log10(double(engine::volumeGain(v))); };
    const double step = db(100) - db(99);
    QVERIFY(step > 0.2 && step < 1.0);  // audible, and no jumps
    for (int v = 1; v < 100; ++v) QVERIFY(std::fabs((db(v + 1) - db(v)) - step) < 1e-3);
}

// Frames handed over again after a cut get the gains they had the first time.
void TestPlayer::gainRampRewoundGivesTheSameGainsAgain() {
    engine::GainRamp ramp(0.5f);
    ramp.moveTo(1.0f, 10);
    std::vector<float> first(8, 1.0f), again(6, 1.0f);
    ramp.apply(first.data(), 8, 1);
    ramp.rewind(6);
    ramp.apply(again.data(), 6, 1);
    for (std::size_t i = 0; i < again.size(); ++i)
        QVERIFY(std::fabs(again[i] - first[i + 2]) < 1e-6f);
    QVERIFY(std::fabs(ramp.gain() - first.back()) < 1e-6f);
    ramp.rewind(50);  // before the ramp began: where it began
    QCOMPARE(ramp.gain(), 0.5f);
    std::vector<float> done(12, 1.0f);
    ramp.apply(done.data(), 12, 1);
    QCOMPARE(done.back(), 1.0f);
    QVERIFY(ramp.settled());
}

void TestPlayer::volumeStartsFullAndFollowsTheCurve() {
    Rig rig;
    rig.play("dc:2");
    QTRY_VERIFY(rig.capture->frames() > kRate / 4);
    QCOMPARE(rig.capture->lastLeft(), 0.5f);
    rig.player->SetVolume(50);
    const std::size_t from = rig.capture->frames();
    QTRY_VERIFY(rig.capture->frames() > from + kRate / 4);
    QCOMPARE(rig.capture->lastLeft(), 0.5f * engine::volumeGain(50));
}

void TestPlayer::badFileSaysWhyShowsNothingPlayingAndTheNextPlays() {
    StderrCapture err;
    Rig rig;
    rig.play("index:3");
    QTRY_VERIFY(rig.ticks.contains(1));
    rig.log.clear();
    // Once refused, nothing plays: the displays are not fed the last track's sound again.
    int visualsAfter = 0;
    QObject::connect(rig.player.get(), &engine::PlayerInterface::VisualData,
                     [&] { visualsAfter += rig.log.contains("TrackRefused"); });
    rig.play("/music/broken.mp3");
    QTRY_VERIFY(rig.log.contains("TrackRefused"));
    QCOMPARE(rig.log, QStringList({"TagTexts:broken", "StreamInfo:0,0,0", "LengthKnown:0",
                                   "PositionTick:0", "TrackRefused"}));
    QSignalSpy visuals(rig.player.get(), &engine::PlayerInterface::VisualData);
    QVERIFY(!visuals.wait(300));
    QCOMPARE(visualsAfter, 0);
    QCOMPARE(err.text(), QStringLiteral("mp3player: /music/broken.mp3: not an MPEG audio file\n"));
    rig.log.clear();
    rig.play("index:1");
    QTRY_VERIFY_WITH_TIMEOUT(rig.heardTheEnd(1), 5000);
    QCOMPARE(eventsOf(rig.log, {"TagTexts"}), QStringList{"TagTexts:index:1"});
    QVERIFY(!rig.log.contains("TrackRefused"));
}

// The stream figure's argument is 16 bits: held at the top, not wrapped.
void TestPlayer::bitrateBeyond16BitsIsHeldAtTheTop() {
    Rig rig;
    rig.play("index:1:495231");
    QTRY_VERIFY(rig.log.contains("LengthKnown:1"));
    QVERIFY2(rig.log.contains("StreamInfo:32767,8000,2"), qPrintable(rig.log.join(' ')));
}

// Every Play tries the device again, but the same refusal is said once.
void TestPlayer::noDeviceKeepsTimeAndTheNextPlayTriesAgain() {
    StderrCapture err;
    Rig rig(4.0, 2);
    rig.play("index:3");
    QTRY_VERIFY(err.text().contains("SDL audio driver 'fake'"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.ticks.contains(1), 3000);  // time goes on without sound
    QCOMPARE(rig.capture->frames(), std::size_t(0));
    rig.player->Pause();
    rig.player->Play();
    QTRY_COMPARE(rig.capture->opens.load(), 2);
    rig.player->Stop();
    rig.player->Play();
    QTRY_VERIFY(rig.capture->frames() > kRate / 4);
    QCOMPARE(rig.capture->opens.load(), 3);
    QCOMPARE(err.text().count("SDL audio driver 'fake'"), 1);
}

void TestPlayer::visualDataAtDisplayPaceWhileSoundPlays() {
    Rig rig(1.0);
    QList<qint32> values;
    QList<std::int64_t> written;
    const engine::VisualRing* ring = rig.player->visualRing();
    QObject::connect(rig.player.get(), &engine::PlayerInterface::VisualData, [&](qint32 v) {
        values << v;
        written << ring->written();
    });
    rig.play("tone:3");
    QTRY_VERIFY_WITH_TIMEOUT(rig.ticks.contains(1), 3000);
    const qsizetype from = values.size();
    QTRY_VERIFY_WITH_TIMEOUT(rig.ticks.contains(2), 3000);
    const qsizetype perSecond = values.size() - from;
    QVERIFY2(perSecond >= 15 && perSecond <= 25,
             qPrintable(QString::number(perSecond)));  // 20 a second
    for (qsizetype i = from; i < values.size(); ++i) {
        // The frame named was handed over, and only just.
        const std::int64_t behind = written[i] - ring->frameOf(values[i]);
        QVERIFY2(behind >= 0 && behind < kRate / 10, qPrintable(QString::number(behind)));
    }
    // From Stop on nothing comes: not the fade still heard, not the silence after it.
    QSignalSpy visuals(rig.player.get(), &engine::PlayerInterface::VisualData);
    rig.player->Stop();
    QTRY_VERIFY(rig.capture->lastLeft() == 0.0f);
    QVERIFY(!visuals.wait(300));
    // A Play taken back at once by a Stop feeds nothing either.
    rig.player->Play();
    rig.player->Stop();
    QVERIFY(!visuals.wait(500));
    QVERIFY(visuals.isEmpty());
    rig.player->Play();
    QVERIFY(visuals.wait(1000));
}

// While no display can be seen the pace sleeps; seen again, it follows the sound.
void TestPlayer::visualDataOnlyWhileTheDisplaysCanBeSeen() {
    Rig rig(1.0);
    rig.player->setDisplaysShown(false);
    QSignalSpy visuals(rig.player.get(), &engine::PlayerInterface::VisualData);
    rig.play("tone:3");
    QTRY_VERIFY_WITH_TIMEOUT(rig.capture->frames() > kRate / 4, 3000);
    QVERIFY(!visuals.wait(200));
    rig.player->setDisplaysShown(true);
    QVERIFY(visuals.wait(200));
    rig.player->setDisplaysShown(false);
    QTRY_VERIFY(!visuals.wait(100));
}

void TestPlayer::visualDataEndsWithTheSound_data() {
    QTest::addColumn<QString>("action");
    for (const char* a : {"pause", "another track"}) QTest::newRow(a) << QString(a);
}

// The displays come to rest: nothing for a track no longer heard, or replaced.
void TestPlayer::visualDataEndsWithTheSound() {
    QFETCH(QString, action);
    Rig rig(1.0);
    rig.play("tone:3");
    QSignalSpy visuals(rig.player.get(), &engine::PlayerInterface::VisualData);
    QVERIFY(visuals.wait(1000));
    if (action == "pause") {
        visuals.clear();
        rig.player->Pause();
        QTRY_VERIFY(rig.capture->lastLeft() == 0.0f);
        QVERIFY(visuals.isEmpty());  // not even the fade, from the call on
    } else {
        rig.player->TrackFile("tone:3");  // not played
    }
    QTRY_VERIFY(!visuals.wait(100));
    visuals.clear();
    QVERIFY(!visuals.wait(200));
    if (action == "pause") rig.player->Pause();
    if (action != "pause") rig.player->Play();
    QVERIFY(visuals.wait(1000));  // and follow it again
}

void TestPlayer::destroyingWhilePlayingEndsSoonAndSilently() {
    Rig rig(1.0);
    rig.play("dc:5");
    QTRY_VERIFY(rig.capture->frames() > kRate / 2);
    QElapsedTimer clock;
    clock.start();
    rig.player.reset();
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(rig.capture->lastLeft(), 0.0f);
}

void TestPlayer::nextFileJoinsSampleToSample() {
    Rig rig;
    rig.play("index:1");
    rig.player->NextTrackFile("index:1.5");
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackEnded"), 5000);
    const auto s = rig.capture->samples();
    // Every frame of both, once, and nothing between them.
    QCOMPARE(s.size() / 2, std::size_t(2.5 * kRate));
    QCOMPARE(jumpsIn(s), QList<std::size_t>{std::size_t(kRate)});
    QCOMPARE(frameAt(s, kRate - 1), (kRate - 1) % fake::kModulus);  // the first track's last
    QCOMPARE(s[2 * (kRate - 1)], fake::indexLeft(kRate - 1));
    QCOMPARE(s[2 * kRate], fake::indexLeft(0));  // the first of the next, unfaded
    // The next track is told when its first frame is heard, not before.
    QCOMPARE(rig.framesAtAdvance.size(), 1);
    QVERIFY2(rig.framesAtAdvance[0] >= std::size_t(kRate) &&
                 rig.framesAtAdvance[0] < std::size_t(kRate + kRate / 4),
             qPrintable(QString::number(rig.framesAtAdvance[0])));
    QCOMPARE(eventsOf(rig.log, {"TagTexts", "LengthKnown", "TrackAdvanced", "TrackEnded"}),
             (QStringList{"TagTexts:index:1", "LengthKnown:1", "TagTexts:index:1.5",
                          "LengthKnown:1", "TrackAdvanced:index:1.5", "TrackEnded"}));
    // The first is never heard at its full length: the next has begun by then.
    QCOMPARE(rig.ticks, (QList<int>{0, 0, 1}));
    QCOMPARE(eventsOf(rig.log.mid(rig.log.indexOf("TrackAdvanced:index:1.5")), {"PositionTick"}),
             (QStringList{"PositionTick:0", "PositionTick:1"}));
    QCOMPARE(rig.log.count("StreamInfo:128,8000,2"), 2);
    // The last track rests: Play starts it again from its beginning.
    rig.player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(rig.log.count("TrackEnded"), 2, 5000);
    QCOMPARE(rig.capture->frames(), std::size_t(4 * kRate));
    QCOMPARE(frameAt(rig.capture->samples(), std::size_t(2.5 * kRate) + 1), 1);
}

// A tag read that takes its time (a hostile or remote file) holds back the
// texts, never the sound: both files are heard whole and joined meanwhile.
void TestPlayer::slowTagsDelayOnlyTheTexts() {
    Rig rig;
    rig.source.holdTags = true;
    const auto release = qScopeGuard([&] { rig.source.releaseTags(); });  // should it fail
    rig.play("index:1");
    rig.player->NextTrackFile("index:1.5");
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackAdvanced:index:1.5"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.capture->frames(), std::size_t(2.5 * kRate), 5000);
    QCOMPARE(jumpsIn(rig.capture->samples()), QList<std::size_t>{std::size_t(kRate)});
    QCOMPARE(eventsOf(rig.log, {"TagTexts"}), QStringList());
    rig.source.releaseTags();
    // The first file is gone by then: only the one heard is told.
    QTRY_COMPARE(eventsOf(rig.log, {"TagTexts"}), QStringList{"TagTexts:index:1.5"});
}

// Memory that runs short while a file's tags are read is one line: the file
// is named by its name and plays.
void TestPlayer::tagsOutOfMemoryNameTheFile() {
    StderrCapture err;
    Rig rig;
    rig.source.failTags = true;
    rig.play("index:1");
    QTRY_VERIFY_WITH_TIMEOUT(rig.heardTheEnd(1), 5000);
    QCOMPARE(eventsOf(rig.log, {"TagTexts"}), QStringList{"TagTexts:index:1"});
    QCOMPARE(err.text(), "mp3player: index:1: cannot read its tags: std::bad_alloc\n");
}

// Another rate joins on the same output, converted to its rate: the first
// file whole, then the next one's half second as so many frames at 8 kHz,
// its figures its own, and no dip to silence where they meet.
void TestPlayer::nextFileOfAnotherRateJoinsWithoutAClick() {
    Rig rig;
    rig.play("dc:1");
    rig.player->NextTrackFile("dc:0.5@16000");
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackEnded"), 5000);
    QVERIFY(rig.log.contains("StreamInfo:128,16000,2"));
    QVERIFY(rig.log.indexOf("StreamInfo:128,16000,2") <
            rig.log.indexOf("TrackAdvanced:dc:0.5@16000"));
    QCOMPARE(rig.capture->frames(), std::size_t(kRate + kRate / 2));
    QCOMPARE(rig.capture->opens.load(), 1);
    const auto s = rig.capture->samples();
    for (std::size_t f = kRate - 100; f < kRate + 100; ++f)
        QVERIFY2(s[2 * f] > 0.2f && s[2 * f] < 0.6f,
                 qPrintable(QString("frame %1: %2").arg(f).arg(s[2 * f])));
    // Only the last fade falls to silence.
    QVERIFY2(std::fabs(s[2 * (kRate + kRate / 2) - 2]) < 0.01f,
             qPrintable(QString::number(s.back())));
}

void TestPlayer::unplayableNextIsSkipped_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("the one after it plays")
        << "index:0.5"
        << QStringList{"NextTrackRefused:bad", "TrackAdvanced:index:0.25", "TrackEnded"};
    // A refused file has no move-on: its successors are not even opened.
    QTest::newRow("after a refused file, nothing") << "bad0" << QStringList{};
}

void TestPlayer::unplayableNextIsSkipped() {
    QFETCH(QString, first);
    QFETCH(QStringList, events);
    StderrCapture err;
    Rig rig;
    QObject::connect(rig.player.get(), &engine::PlayerInterface::NextTrackRefused,
                     [&] { rig.player->NextTrackFile("index:0.25"); });
    rig.play(first);
    rig.player->NextTrackFile("bad");
    if (events.isEmpty()) {
        QTRY_VERIFY(err.text().contains("bad0"));
        QSignalSpy any(rig.player.get(), &engine::PlayerInterface::TrackEnded);
        QVERIFY(!any.wait(300));
        QVERIFY(!err.text().contains("bad:"));
        // Only its own refusal: no move-on, no next file tried.
        QCOMPARE(
            eventsOf(rig.log, {"NextTrackRefused", "TrackAdvanced", "TrackEnded", "TrackRefused"}),
            QStringList{"TrackRefused"});
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackEnded"), 5000);
    QCOMPARE(err.text().count("bad"), 1);
    QCOMPARE(eventsOf(rig.log, {"NextTrackRefused", "TrackAdvanced", "TrackEnded"}), events);
    QCOMPARE(rig.capture->frames(), std::size_t(0.75 * kRate));
    QCOMPARE(jumpsIn(rig.capture->samples()), QList<std::size_t>{std::size_t(kRate / 2)});
}

void TestPlayer::moveOnCancelled_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("advances");
    for (const char* a : {"stop", "new track", "cleared"}) QTest::newRow(a) << QString(a) << 0;
}

// Cut short just before the end, the track does not move on; "dc" frames would
// be the next file's.
void TestPlayer::moveOnCancelled() {
    QFETCH(QString, action);
    Rig rig;
    std::atomic<bool> asked{false};
    // Asked on the player's thread once 0.9 s is handed over, so that it
    // comes before the join whatever the test's thread is doing.
    rig.capture->onAppend = [&](std::size_t frames) {
        if (frames <= std::size_t(kRate * 9 / 10) || asked.exchange(true)) return;
        if (action == "stop") rig.player->Stop();
        if (action == "new track") rig.play("index:0.5");
    };
    rig.play("index:1");
    rig.player->NextTrackFile("dc:1");
    // A clear comes while the track plays: once its join is queued, a late one
    // would be taken as following the next file.
    if (action == "cleared") QTRY_VERIFY(rig.capture->frames() > kRate / 4);
    if (action == "cleared") rig.player->NextTrackFile("");
    QTRY_VERIFY(asked);
    if (action == "stop") {
        QTRY_VERIFY(rig.capture->lastLeft() == 0.0f);
        QSignalSpy ended(rig.player.get(), &engine::PlayerInterface::TrackEnded);
        QVERIFY(!ended.wait(300));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackEnded"), 5000);
    }
    QVERIFY(!rig.log.join(' ').contains("TrackAdvanced"));
    const auto s = rig.capture->samples();
    for (std::size_t i = 0; i < s.size() / 2; ++i)
        QVERIFY2(frameAt(s, i) != fake::kModulus, qPrintable(QString::number(i)));
    if (action != "stop") return;
    // Play starts the track heard again, and the next file still follows it.
    const std::size_t stoppedAt = rig.capture->frames();
    rig.player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackEnded"), 5000);
    QCOMPARE(rig.capture->frames(), stoppedAt + 2 * kRate);
    QCOMPARE(frameAt(rig.capture->samples(), stoppedAt + 1), 1);
    QCOMPARE(rig.log.count("TrackAdvanced:dc:1"), 1);
}

QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
