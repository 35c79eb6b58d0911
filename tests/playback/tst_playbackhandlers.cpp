// SPDX-License-Identifier: GPL-3.0-or-later
// The transport, display and slider handlers, called as the window's bindings
// call them, against the fake player.
#include <QTest>

#include "PlaybackFixture.h"

// Drives the window's handlers, directly or by emitting the fake player's signals, and checks the
// texts, thumb positions and variables they leave behind. Player calls and display feeds land in
// one shared log, so a list comparison proves their order as well as their presence. Every test,
// and every row of a table, gets a new fixture with the seek thumb at 76 and the volume thumb at
// 101, the starting places the expected numbers count from.
class TestPlaybackHandlers : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void stopClearsDisplaysRewindsThenStops();
    void pauseClearsDisplaysLeavesThumb();
    void tagTexts_data();
    void tagTexts();
    void streamInfoShowsBothFigures();
    void lengthKnownSetsLengthAndTotalTime();
    void positionTick_data();
    void positionTick();
    void visualDataFeedsMetersThenScope();

    void seekDrag_data();
    void seekDrag();
    void seekReleaseSendsLastTarget();
    void volumeDrag_data();
    void volumeDrag();
    void dragsNeedTheLeftButtonAlone_data();
    void dragsNeedTheLeftButtonAlone();

  private:
    // The form takes over the player, and the fixture keeps only a plain pointer to it, so form()
    // and calls() may be used only between init and cleanup.
    std::unique_ptr<PlaybackFixture> f;
    app::Form1& form() { return *f->form; }
    QStringList& calls() { return f->player->calls; }
};

void TestPlaybackHandlers::init() {
    f = std::make_unique<PlaybackFixture>();
}
void TestPlaybackHandlers::cleanup() {
    f.reset();
}

void TestPlaybackHandlers::stopClearsDisplaysRewindsThenStops() {
    form().VFmp3player1_LengthKnown(600);
    form().VFmp3player1_PositionTick(300);
    QCOMPARE(form().TransImg16->Left(), 126.f);
    // The probe runs before the player logs its own call, so this entry shows where the thumb
    // stood when Stop arrived. Clearing a display doesn't go through the probe, hence a single
    // "thumb at" entry.
    f->player->beforeCall = [this] {
        calls() << QStringLiteral("thumb at %1").arg(form().TransImg16->Left());
    };
    calls().clear();

    form().TransImg9_MouseUp(1, 0, 3, 3);

    const QStringList expected{"Clear scope", "Clear level1", "Clear level2", "thumb at 76",
                               "Stop"};
    QCOMPARE(calls(), expected);
    QCOMPARE(form().Text2->Text(), QStringLiteral("10:0"));
    // Stop moves the thumb back to 76 but leaves the elapsed time as the last tick wrote it.
    QCOMPARE(form().Text5->Text(), QStringLiteral("5:0"));
    QCOMPARE(form().vars.SeekTarget, 0);
}

void TestPlaybackHandlers::pauseClearsDisplaysLeavesThumb() {
    form().VFmp3player1_LengthKnown(600);
    form().VFmp3player1_PositionTick(300);
    calls().clear();

    form().TransImg10_MouseUp(1, 0, 3, 3);

    const QStringList expected{"Clear scope", "Clear level1", "Clear level2", "Pause"};
    QCOMPARE(calls(), expected);
    QCOMPARE(form().TransImg16->Left(), 126.f);
    QCOMPARE(form().Text5->Text(), QStringLiteral("5:0"));
}

void TestPlaybackHandlers::tagTexts_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("caption");
    QTest::newRow("second, dash, first") << "A"
                                         << "B"
                                         << "B - A";
    // The dash is put in even with nothing on either side.
    QTest::newRow("both empty") << ""
                                << ""
                                << " - ";
    QTest::newRow("Cyrillic") << "Песня"
                              << "Группа"
                              << "Группа - Песня";
}

void TestPlaybackHandlers::tagTexts() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, caption);
    form().VFmp3player1_TagTexts(first, second, "album", "1999", "comment", "genre");
    QCOMPARE(form().Text1->Text(), caption);
    QVERIFY(calls().isEmpty());
}

// -5 would expose an unsigned figure and 70000 one cut to 16 bits.
void TestPlaybackHandlers::streamInfoShowsBothFigures() {
    emit f->player->StreamInfo(-5, 70000, 2);  // through the window's binding
    QCOMPARE(form().Text3->Text(), QStringLiteral("-5"));
    QCOMPARE(form().Text4->Text(), QStringLiteral("70000"));
    QCOMPARE(form().Text1->Text(), QString());
}

void TestPlaybackHandlers::lengthKnownSetsLengthAndTotalTime() {
    form().Text1->setText("caption");
    emit f->player->LengthKnown(65);
    QCOMPARE(form().vars.TrackLength, 65);
    QCOMPARE(form().vars.SecondsPerPercent, 1);
    QCOMPARE(form().Text2->Text(), QStringLiteral("1:5"));

    emit f->player->LengthKnown(250);  // the next track replaces all three
    QCOMPARE(form().vars.TrackLength, 250);
    // 250 / 100 is 2.5, and the half goes to the even number, 2; above, 0.65 became 1.
    QCOMPARE(form().vars.SecondsPerPercent, 2);
    QCOMPARE(form().Text2->Text(), QStringLiteral("4:10"));
    QCOMPARE(form().Text1->Text(), QStringLiteral("caption"));
    QCOMPARE(form().Text5->Text(), QString());
}

void TestPlaybackHandlers::positionTick_data() {
    QTest::addColumn<qint32>("length");
    QTest::addColumn<float>("thumbBefore");
    QTest::addColumn<qint32>("position");
    QTest::addColumn<float>("thumbAfter");
    QTest::addColumn<QString>("elapsed");
    QTest::newRow("600 s at 300") << 600 << 76.f << 300 << 126.f << "5:0";
    // Without the exception for 0, the thumb would jump from 140 to 76.
    QTest::newRow("0 leaves the thumb") << 600 << 140.f << 0 << 140.f << "0:0";
    QTest::newRow("short track at 3") << 30 << 76.f << 3 << 86.f << "0:3";
    // 76 + 100 * 3 / 200 is 77.5: playback keeps the fraction, while a drag rounds to whole
    // pixels.
    QTest::newRow("200 s at 3, between pixels") << 200 << 76.f << 3 << 77.5f << "0:3";
    // The rounded SecondsPerPercent is 1 here, and dividing by it would put the thumb 149 pixels
    // along, at 225. Dividing by the length itself gives 100 pixels and ends at 176.
    QTest::newRow("149 s at its end, in the groove") << 149 << 76.f << 149 << 176.f << "2:29";
    QTest::newRow("151 s at its end") << 151 << 76.f << 151 << 176.f << "2:31";
    QTest::newRow("no length yet: thumb stays") << 0 << 90.f << 3 << 90.f << "0:3";
    QTest::newRow("during a drag: back to playback") << 600 << 150.f << 60 << 86.f << "1:0";
}

void TestPlaybackHandlers::positionTick() {
    QFETCH(qint32, length);
    QFETCH(float, thumbBefore);
    QFETCH(qint32, position);
    QFETCH(float, thumbAfter);
    QFETCH(QString, elapsed);
    // A length of 0 stands for a tick that comes before any LengthKnown, when there is nothing to
    // divide by.
    if (length) form().VFmp3player1_LengthKnown(length);
    form().TransImg16->setLeft(thumbBefore);

    emit f->player->PositionTick(position);

    QCOMPARE(form().TransImg16->Left(), thumbAfter);
    QCOMPARE(form().Text5->Text(), elapsed);
    QVERIFY(calls().isEmpty());
}

void TestPlaybackHandlers::visualDataFeedsMetersThenScope() {
    // The value must reach all three displays unchanged, sign included.
    emit f->player->VisualData(-123456);
    const QStringList expected{"Feed level1 -123456", "Feed level2 -123456", "Feed scope -123456"};
    QCOMPARE(calls(), expected);
}

// One drag step from a press at `grab` to the pointer at `x`, both in the
// thumb's pixels, with the thumb at `from`.
void TestPlaybackHandlers::seekDrag_data() {
    QTest::addColumn<qint32>("length");
    QTest::addColumn<float>("from");
    QTest::addColumn<float>("grab");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("to");
    QTest::addColumn<qint32>("target");
    QTest::addColumn<qint32>("perPercent");
    // The new place is from + x - grab, held to 76..176: 76 + 56 - 6 = 126. That is 50 of 100
    // pixels, so the target is 300 of 600 seconds.
    QTest::newRow("600 s to the middle") << 600 << 76.f << 6.f << 56.f << 126.f << 300 << 6;
    QTest::newRow("past the right end") << 600 << 76.f << 6.f << 500.f << 176.f << 600 << 6;
    QTest::newRow("past the left end") << 600 << 126.f << 6.f << -200.f << 76.f << 0 << 6;
    // Halves round to the even pixel, and the target follows the rounded place: (102 - 76) * 6 =
    // 156.
    QTest::newRow("sum 102.5 rounds to 102") << 600 << 100.f << 0.f << 2.5f << 102.f << 156 << 6;
    QTest::newRow("sum 103.5 rounds to 104") << 600 << 100.f << 0.f << 3.5f << 104.f << 168 << 6;
    // The target comes from the length, not from the rounded seconds per percent, which would give
    // 100 here and 200 for the 151-second track.
    QTest::newRow("149 s to the end") << 149 << 76.f << 0.f << 150.f << 176.f << 149 << 1;
    QTest::newRow("151 s to the end") << 151 << 76.f << 0.f << 150.f << 176.f << 151 << 2;
    // SecondsPerPercent rounds 0.3 down to 0, yet the target is still half the length, 15.
    QTest::newRow("30 s to the middle") << 30 << 76.f << 0.f << 50.f << 126.f << 15 << 0;
    QTest::newRow("no length: moves, seeks to 0") << 0 << 76.f << 0.f << 40.f << 116.f << 0 << 0;
    // Even with the pointer still, the move rounds 77.5 to 78, which is 2 pixels or 12 seconds.
    QTest::newRow("from between pixels") << 600 << 77.5f << 4.f << 4.f << 78.f << 12 << 6;
}

void TestPlaybackHandlers::seekDrag() {
    QFETCH(qint32, length);
    QFETCH(float, from);
    QFETCH(float, grab);
    QFETCH(float, x);
    QFETCH(float, to);
    QFETCH(qint32, target);
    QFETCH(qint32, perPercent);
    form().vars.TrackLength = length;  // as if LengthKnown came; the drag works out the rest
    form().TransImg16->setLeft(from);

    form().TransImg16_MouseDown(1, 0, grab, 5);
    form().TransImg16_MouseMove(1, 0, x, 5);

    QCOMPARE(form().TransImg16->Left(), to);
    QCOMPARE(form().vars.SeekLeft, qint32(to));
    QCOMPARE(form().vars.SeekTarget, target);
    QCOMPARE(form().vars.SecondsPerPercent, perPercent);
    QVERIFY(calls().isEmpty());  // seeking waits for the release
}

void TestPlaybackHandlers::seekReleaseSendsLastTarget() {
    form().VFmp3player1_LengthKnown(600);
    // With no drag yet the target is still 0, so this release logs "Seek 0".
    form().TransImg16_MouseUp(1, 0, 6, 6);  // a click before any drag
    form().TransImg16_MouseDown(1, 0, 6, 6);
    form().TransImg16_MouseMove(1, 0, 56, 6);
    form().TransImg16_MouseUp(1, 0, 56, 6);
    form().TransImg9_MouseUp(1, 0, 0, 0);  // stop keeps the target
    // Unlike press and move, the release doesn't look at the button: right (2) and middle (4) both
    // send the kept target of 300 again.
    form().TransImg16_MouseDown(2, 0, 6, 6);
    form().TransImg16_MouseUp(2, 0, 6, 6);
    form().TransImg16_MouseUp(4, 0, 6, 6);

    const QStringList expected{"Seek 0",       "Seek 300", "Clear scope", "Clear level1",
                               "Clear level2", "Stop",     "Seek 300",    "Seek 300"};
    QCOMPARE(calls(), expected);
}

void TestPlaybackHandlers::volumeDrag_data() {
    QTest::addColumn<float>("from");
    QTest::addColumn<float>("grab");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("to");
    QTest::addColumn<QString>("shown");
    // The thumb runs from 101 (full) to 151 (silent), two units of volume a pixel: 101 + 31 - 6 =
    // 126, and 100 - 2 * 25 = 50.
    QTest::newRow("to the middle") << 101.f << 6.f << 31.f << 126.f << "50";
    QTest::newRow("one pixel down") << 101.f << 0.f << 1.f << 102.f << "98";
    QTest::newRow("to 111") << 101.f << 0.f << 10.f << 111.f << "80";
    QTest::newRow("one above the bottom") << 101.f << 0.f << 49.f << 150.f << "2";
    QTest::newRow("above the top") << 126.f << 6.f << -100.f << 101.f << "100";
    QTest::newRow("below the bottom") << 101.f << 6.f << 300.f << 151.f << "0";
    // 124.5 goes to the even 124, and the volume is taken from that pixel: 100 - 2 * 23 = 54.
    QTest::newRow("sum 124.5 rounds to 124") << 101.f << 0.f << 23.5f << 124.f << "54";
    QTest::newRow("sum 125.5 rounds to 126") << 101.f << 0.f << 24.5f << 126.f << "50";
}

void TestPlaybackHandlers::volumeDrag() {
    QFETCH(float, from);
    QFETCH(float, grab);
    QFETCH(float, y);
    QFETCH(float, to);
    QFETCH(QString, shown);
    form().TransImg14->setTop(from);
    // Logs what Text6 shows as SetVolume arrives, which proves that the text is updated first.
    f->player->beforeCall = [this] { calls() << "Text6 " + form().Text6->Text(); };

    form().TransImg14_MouseDown(1, 0, 6, grab);
    form().TransImg14_MouseMove(1, 0, 6, y);

    QCOMPARE(form().TransImg14->Top(), to);
    QCOMPARE(form().vars.VolTop, qint32(to));
    const QStringList textThenVolume{"Text6 " + shown, "SetVolume " + shown};
    QCOMPARE(calls(), textThenVolume);
}

void TestPlaybackHandlers::dragsNeedTheLeftButtonAlone_data() {
    QTest::addColumn<qint16>("button");
    QTest::newRow("none") << qint16(0);
    QTest::newRow("right") << qint16(2);
    // The buttons are bits, so 3 and 5 include the left one. A handler that tested only that bit
    // would let these rows through.
    QTest::newRow("left and right") << qint16(3);
    QTest::newRow("middle") << qint16(4);
    QTest::newRow("left and middle") << qint16(5);
}

void TestPlaybackHandlers::dragsNeedTheLeftButtonAlone() {
    QFETCH(qint16, button);
    form().VFmp3player1_LengthKnown(600);
    form().TransImg16_MouseDown(1, 0, 6, 6);
    form().TransImg14_MouseDown(1, 0, 6, 6);

    // Another button's press takes no grab: a later left drag still measures from 6.
    form().TransImg16_MouseDown(button, 0, 0, 0);
    form().TransImg14_MouseDown(button, 0, 0, 0);
    QCOMPARE(form().vars.SeekGrabX, 6.f);
    QCOMPARE(form().vars.VolGrabY, 6.f);

    // Had these moves counted, the seek thumb would stand at 76 + 60 - 6 = 130 and the volume
    // thumb at its lower stop, 151.
    form().TransImg16_MouseMove(button, 0, 60, 60);
    form().TransImg14_MouseMove(button, 0, 60, 60);
    QCOMPARE(form().TransImg16->Left(), 76.f);
    QCOMPARE(form().TransImg14->Top(), 101.f);
    QCOMPARE(form().vars.SeekTarget, 0);
    QCOMPARE(form().Text6->Text(), QStringLiteral("100"));
    QVERIFY(calls().isEmpty());
}

QTEST_MAIN(TestPlaybackHandlers)
#include "tst_playbackhandlers.moc"
