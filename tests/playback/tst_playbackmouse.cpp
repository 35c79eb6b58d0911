// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons and the thumbs driven by mouse events sent to the window, so
// that stacking, masks and the press's grab decide who hears them.
#include <QTest>

#include "PlaybackFixture.h"

namespace {

// Window pixels in the middle of each element of the opened layout.
constexpr QPoint kPlay(214, 87), kStop(214, 111), kPause(214, 135);
// Each point hits its thumb's middle only while the thumb is where the layout opens it, Left 76
// and Top 101, 6 pixels before the point. Once the seek thumb has gone to 176, its middle is at x
// 182.
constexpr QPoint kSeekThumb(82, 183), kVolumeThumb(238, 107);

}  // namespace

// QtTest runs init() and cleanup() around each test and each data row, so every row starts with a
// new form, thumbs at their opening places and an empty call list.
class TestPlaybackMouse : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void buttonsTakeAnyMouseButton_data();
    void buttonsTakeAnyMouseButton();
    void playActsOnThePress();
    void seekDragThenRelease();
    void seekDragBeyondTheGroove();
    void otherButtonsDragNothing_data();
    void otherButtonsDragNothing();
    void volumeDragSendsEachStep();
    void volumePressAndReleaseSendNothing();
    void volumeHeldAtTheTopSends100OnEveryMove();

  private:
    std::unique_ptr<PlaybackFixture> f;
    app::Form1& form() { return *f->form; }
    QWindow* window() { return form().windowHandle(); }
    // A reference to the player's own list, not a copy. No test clears it, so an expected list has
    // to name every call since init().
    QStringList& calls() { return f->player->calls; }
};

// The window has to be shown before the first event is sent, because windowHandle() gives null
// until the widget has a native window.
void TestPlaybackMouse::init() {
    f = std::make_unique<PlaybackFixture>();
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    QTest::mouseMove(window(), QPoint(130, 250));  // start from a neutral place
}

// Without this, init() would build the next fixture while the old one still lived, since
// make_unique finishes before the assignment drops the old object.
void TestPlaybackMouse::cleanup() {
    f.reset();
}

void TestPlaybackMouse::buttonsTakeAnyMouseButton_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

// Half of 600 s first puts the seek thumb at 76 + 50 = 126, so the closing check of 76 shows that
// it came back and not that it stayed put. The full call list also fixes the order: clears follow
// Play and Pause, but not Stop.
void TestPlaybackMouse::buttonsTakeAnyMouseButton() {
    QFETCH(Qt::MouseButton, button);
    form().VFmp3player1_LengthKnown(600);
    form().VFmp3player1_PositionTick(300);
    for (QPoint at : {kPlay, kPause, kStop, kSeekThumb})
        QTest::mouseClick(window(), button, {}, at);

    const QStringList expected{"Play",  "Clear scope", "Clear level1", "Clear level2",
                               "Pause", "Clear scope", "Clear level1", "Clear level2",
                               "Stop",  "Seek 0"};
    QCOMPARE(calls(), expected);
    QCOMPARE(form().TransImg16->Left(), 76.f);
}

// Play is sent on the press alone; the three clears that a full click adds are not there yet.
void TestPlaybackMouse::playActsOnThePress() {
    QTest::mousePress(window(), Qt::LeftButton, {}, kPlay);
    QCOMPARE(calls(), QStringList{"Play"});
    QTest::mousePress(window(), Qt::LeftButton, {}, kStop);
    QCOMPARE(calls(), QStringList{"Play"});  // stop waits for the release
    QTest::mouseRelease(window(), Qt::LeftButton, {}, kStop);
    // Compares just the last call, so whatever else the release may have added before it does not
    // matter here.
    QCOMPARE(calls().last(), QStringLiteral("Stop"));
}

// The thumb follows the mouse one pixel for one pixel, but the player hears nothing until the
// release. An offset of 50 on the 100-pixel groove is half the track, so 600 s gives Seek 300.
void TestPlaybackMouse::seekDragThenRelease() {
    emit f->player->LengthKnown(600);
    QTest::mousePress(window(), Qt::LeftButton, {}, kSeekThumb);
    QTest::mouseMove(window(), kSeekThumb + QPoint(20, 0));
    QTest::mouseMove(window(), kSeekThumb + QPoint(50, 7));  // off the thumb: it still follows
    QCOMPARE(form().TransImg16->Left(), 126.f);
    QVERIFY(calls().isEmpty());

    QTest::mouseRelease(window(), Qt::LeftButton, {}, kSeekThumb + QPoint(50, 7));
    QCOMPARE(calls(), QStringList{"Seek 300"});

    emit f->player->PositionTick(300);  // the player's answer keeps it there
    QCOMPARE(form().TransImg16->Left(), 126.f);
}

// Pulls the thumb past both ends: 76 + 170 is held at 176, and 176 - 250 at 76. A length of 151 s
// tells the true end from a rounded one, as 2 whole seconds per percent would give 200.
void TestPlaybackMouse::seekDragBeyondTheGroove() {
    emit f->player->LengthKnown(151);
    QTest::mousePress(window(), Qt::LeftButton, {}, kSeekThumb);
    QTest::mouseMove(window(), kSeekThumb + QPoint(170, 0));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, kSeekThumb + QPoint(170, 0));
    QCOMPARE(form().TransImg16->Left(), 176.f);

    const QPoint atEnd = kSeekThumb + QPoint(100, 0);  // the thumb's middle, now at 176
    QTest::mousePress(window(), Qt::LeftButton, {}, atEnd);
    QTest::mouseMove(window(), atEnd - QPoint(250, 0));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, atEnd - QPoint(250, 0));
    QCOMPARE(form().TransImg16->Left(), 76.f);

    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(calls(), (QStringList{"Seek 151", "Seek 0"}));
}

void TestPlaybackMouse::otherButtonsDragNothing_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

// A left-button drag over the same paths would leave the thumbs at 126 and 126, the text at 50 and
// a Seek 300, so each check below would notice a thumb that moved.
void TestPlaybackMouse::otherButtonsDragNothing() {
    QFETCH(Qt::MouseButton, button);
    emit f->player->LengthKnown(600);
    QTest::mousePress(window(), button, {}, kSeekThumb);
    QTest::mouseMove(window(), kSeekThumb + QPoint(50, 0));
    QTest::mouseRelease(window(), button, {}, kSeekThumb + QPoint(50, 0));
    QTest::mousePress(window(), button, {}, kVolumeThumb);
    QTest::mouseMove(window(), kVolumeThumb + QPoint(0, 25));
    QTest::mouseRelease(window(), button, {}, kVolumeThumb + QPoint(0, 25));

    QCOMPARE(form().TransImg16->Left(), 76.f);
    QCOMPARE(form().TransImg14->Top(), 101.f);
    QCOMPARE(form().Text6->Text(), QStringLiteral("100"));
    QCOMPARE(calls(), QStringList{"Seek 0"});  // the release still seeks
}

// Unlike the seek thumb, this one sends on each move, and the release adds nothing. A pixel is
// worth 2: Top 106 gives 100 - 2 * 5 = 90, and Top 126 gives 50.
void TestPlaybackMouse::volumeDragSendsEachStep() {
    QTest::mousePress(window(), Qt::LeftButton, {}, kVolumeThumb);
    QTest::mouseMove(window(), kVolumeThumb + QPoint(0, 5));
    QTest::mouseMove(window(), kVolumeThumb + QPoint(30, 25));  // sideways does not matter
    QTest::mouseRelease(window(), Qt::LeftButton, {}, kVolumeThumb + QPoint(30, 25));

    QCOMPARE(form().TransImg14->Top(), 126.f);
    QCOMPARE(form().Text6->Text(), QStringLiteral("50"));
    QCOMPARE(calls(), (QStringList{"SetVolume 90", "SetVolume 50"}));
}

void TestPlaybackMouse::volumePressAndReleaseSendNothing() {
    // A move onto the thumb with no button held must be silent too, so it comes before the press.
    QTest::mouseMove(window(), kVolumeThumb);
    QTest::mousePress(window(), Qt::LeftButton, {}, kVolumeThumb);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, kVolumeThumb);
    QVERIFY(calls().isEmpty());
    QCOMPARE(form().Text6->Text(), QStringLiteral("100"));
}

// The three moves, 5, 10 and 15 pixels up, are all held at Top 101. Each still sends its 100:
// repeated values are not dropped, and the release adds no fourth.
void TestPlaybackMouse::volumeHeldAtTheTopSends100OnEveryMove() {
    QTest::mousePress(window(), Qt::LeftButton, {}, kVolumeThumb);
    for (int up = 5; up <= 15; up += 5) QTest::mouseMove(window(), kVolumeThumb - QPoint(0, up));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, kVolumeThumb - QPoint(0, 15));

    QCOMPARE(form().TransImg14->Top(), 101.f);
    QCOMPARE(calls(), QStringList(3, "SetVolume 100"));
}

QTEST_MAIN(TestPlaybackMouse)
#include "tst_playbackmouse.moc"
