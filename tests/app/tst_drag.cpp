// SPDX-License-Identifier: GPL-3.0-or-later
// The title-bar drag with its edge magnet, as a pure step and through the window.
#include <QtTest>

#include "FakePlayer.h"
#include "app/Form1.h"
#include "app/Startup.h"
#include "app/WindowDrag.h"

using app::FormVars;
using app::ScreenMetrics;

namespace {

constexpr float kFormWidth = 3900, kFormHeight = 4350;  // 260 x 290 pixels in twips

// The area is in pixels and the two 15s are twips per pixel across and down. The window's own
// places are in twips, which is why the expected values below are pixels times 15.
ScreenMetrics screen(int x, int y, int w, int h) {
    return ScreenMetrics{QRect(x, y, w, h), 15, 15};
}

}  // namespace

// The first tests call dragStep on a bare FormVars, so no window is needed. The press and handler
// tests then build a real Form1 around a FakePlayer, and the last two check the choice of opening
// place and platform.
class TestDrag : public QObject {
    Q_OBJECT
  private slots:
    void step_data();
    void step();
    void rejoinsThePointerAfterAHold();
    void otherButtonsOnlyTrackThePointer_data();
    void otherButtonsOnlyTrackThePointer();
    void magnetWorksAgainstTheScreenUnderThePointer();
    void tooSmallScreenLetsTheLaterSnapDecide();
    void pressRoundsTheGrabHalvesToEven();
    void windowFollowsThroughItsHandlers();
    void opensOnAScreen_data();
    void opensOnAScreen();
    void whoMovesTheWindow_data();
    void whoMovesTheWindow();
};

// On an 800 x 600 screen a 260 x 290 window is flush right at 800 - 260 = 540 and flush at the
// bottom at 600 - 290 = 310. The rows pin both sides of each threshold: a gap of 10 still snaps at
// the left, top and right, but at the bottom only 9 does (310 - 301), while 10 stays free.
void TestDrag::step_data() {
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("left");  // pixels
    QTest::addColumn<int>("top");
    QTest::newRow("free") << 100 << 100 << 100 << 100;
    QTest::newRow("left 11 stays free") << 11 << 100 << 11 << 100;
    QTest::newRow("left 10 snaps") << 10 << 100 << 0 << 100;
    QTest::newRow("left overhang held") << -40 << 100 << 0 << 100;
    QTest::newRow("top 11 stays free") << 100 << 11 << 100 << 11;
    QTest::newRow("top 10 snaps") << 100 << 10 << 100 << 0;
    QTest::newRow("right 529 stays free") << 529 << 100 << 529 << 100;
    QTest::newRow("right 530 snaps") << 530 << 100 << 540 << 100;
    QTest::newRow("right overhang held") << 700 << 100 << 540 << 100;
    QTest::newRow("bottom gap of 10 stays free") << 100 << 300 << 100 << 300;
    QTest::newRow("bottom 301 snaps") << 100 << 301 << 100 << 310;
    QTest::newRow("bottom-left corner") << 5 << 305 << 0 << 310;
}

void TestDrag::step() {
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, left);
    QFETCH(int, top);
    FormVars v;
    v.GrabX = 100;
    v.GrabY = 8;
    // Adding the grab point to the pointer cancels it out, so dx and dy are where the window's
    // corner would go without a magnet.
    const auto w = app::dragStep(v, QPoint(dx + 100, dy + 8), 1, screen(0, 0, 800, 600), kFormWidth,
                                 kFormHeight);
    QVERIFY(w.left && w.top);
    QCOMPARE(*w.left, float(left * 15));
    QCOMPARE(*w.top, float(top * 15));
    // The flags must agree with the place: set when the window is flush with that edge, cleared
    // otherwise.
    QCOMPARE(v.SnapLeft, left == 0 ? app::kTrue : app::kFalse);
    QCOMPARE(v.SnapRight, left == 540 ? app::kTrue : app::kFalse);
    QCOMPARE(v.SnapBottom, top == 310 ? app::kTrue : app::kFalse);
}

// The same FormVars goes through both steps. Being held at 0 must not shift the grab point: with
// the pointer at 111 and the grab at 100 the window lands at 11 pixels, or 165 twips.
void TestDrag::rejoinsThePointerAfterAHold() {
    FormVars v;
    v.GrabX = 100;
    v.GrabY = 8;
    const ScreenMetrics s = screen(0, 0, 800, 600);
    QCOMPARE(*app::dragStep(v, QPoint(-40 + 100, 108), 1, s, kFormWidth, kFormHeight).left, 0.f);
    QCOMPARE(*app::dragStep(v, QPoint(11 + 100, 108), 1, s, kFormWidth, kFormHeight).left, 165.f);
}

void TestDrag::otherButtonsOnlyTrackThePointer_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("right") << 2;
    QTest::newRow("none") << 0;
    QTest::newRow("left and right") << 3;
}

// Only a plain left button, code 1, moves the window; 3 is left and right together and does not
// count. The step then returns neither coordinate but still records the pointer.
void TestDrag::otherButtonsOnlyTrackThePointer() {
    QFETCH(int, button);
    FormVars v;
    const auto w = app::dragStep(v, QPoint(321, 123), qint16(button), screen(0, 0, 800, 600),
                                 kFormWidth, kFormHeight);
    QVERIFY(!w.left && !w.top);
    QCOMPARE(v.CursorPos.x, 321);
    QCOMPARE(v.CursorPos.y, 123);
}

void TestDrag::magnetWorksAgainstTheScreenUnderThePointer() {
    // A second screen to the right of the first: flush at its own edges.
    FormVars v;
    v.GrabX = 100;
    v.GrabY = 8;
    const ScreenMetrics s = screen(800, 0, 1024, 768);
    // The pointer at 905 asks for a left of 805, which is 5 from this screen's edge at 800, so it
    // snaps there. The top of 300 is far from both edges and stays.
    auto w = app::dragStep(v, QPoint(800 + 5 + 100, 300 + 8), 1, s, kFormWidth, kFormHeight);
    QCOMPARE(*w.left, float(800 * 15));
    QCOMPARE(*w.top, float(300 * 15));
    // This asks for 1800 and 760, past the flush places 800 + 1024 - 260 = 1564 and 768 - 290 =
    // 478, so both are held.
    w = app::dragStep(v, QPoint(800 + 1000 + 100, 760 + 8), 1, s, kFormWidth, kFormHeight);
    QCOMPARE(*w.left, float((800 + 1024 - 260) * 15));
    QCOMPARE(*w.top, float((768 - 290) * 15));
}

// At 200 x 200 the window reaches opposite edges at once, so both flags end up set. The right and
// bottom snaps have the last word: 200 - 260 puts the left at -60 pixels and 200 - 290 the top at
// -90.
void TestDrag::tooSmallScreenLetsTheLaterSnapDecide() {
    FormVars v;
    const auto w =
        app::dragStep(v, QPoint(5, 5), 1, screen(0, 0, 200, 200), kFormWidth, kFormHeight);
    QCOMPARE(v.SnapLeft, app::kTrue);
    QCOMPARE(v.SnapRight, app::kTrue);
    QCOMPARE(*w.left, float((200 - 260) * 15));
    QCOMPARE(*w.top, float((200 - 290) * 15));
}

// Ties go to the even neighbour, so 100.5 becomes 100 but 7.5 becomes 8. Ordinary rounding away
// from zero would give 101 and fail.
void TestDrag::pressRoundsTheGrabHalvesToEven() {
    app::SkinTimer::setManualPacing(true);
    app::Form1 form(std::make_unique<FakePlayer>());
    form.TransImg3_MouseDown(1, 0, 100.5f, 7.5f);
    QCOMPARE(form.vars.GrabX, 100);
    QCOMPARE(form.vars.GrabY, 8);
    form.TransImg3_MouseDown(2, 0, 3.5f, 2.5f);  // any button replaces the grab
    QCOMPARE(form.vars.GrabX, 4);
    QCOMPARE(form.vars.GrabY, 2);
}

void TestDrag::windowFollowsThroughItsHandlers() {
    app::SkinTimer::setManualPacing(true);
    app::Form1 form(std::make_unique<FakePlayer>());
    QPoint pointer(0, 0);
    // The lambda reads the local by reference, so assigning pointer is enough to move the cursor
    // for the next handler call.
    form.GetCursorPos = [&] { return pointer; };
    form.ScreenAt = [](QPoint) { return screen(0, 0, 800, 600); };
    // The opening place of (268, 168) pixels, in twips.
    QCOMPARE(form.Left(), 4020.f);
    QCOMPARE(form.Top(), 2520.f);
    form.TransImg3_MouseDown(1, 0, 100, 8);
    pointer = QPoint(300 + 100, 200 + 8);
    // The move's own coordinates are passed as 0, 0: the result must come from GetCursorPos and
    // the stored grab, 400 - 100 = 300 across and 208 - 8 = 200 down.
    form.TransImg3_MouseMove(1, 0, 0, 0);
    QCOMPARE(form.Left(), 4500.f);
    QCOMPARE(form.Top(), 3000.f);
    QCOMPARE(form.pos(), QPoint(300, 200));
    pointer = QPoint(790 + 100, 598 + 8);
    form.TransImg3_MouseMove(1, 0, 0, 0);
    QCOMPARE(form.pos(), QPoint(540, 310));
}

void TestDrag::opensOnAScreen_data() {
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("expected");  // the first screen is the primary one
    QTest::newRow("its place is on the screen")
        << QList<QRect>{{0, 0, 800, 600}} << QPoint(268, 168);
    QTest::newRow("a second screen holds it")
        << QList<QRect>{{1000, 0, 800, 600}, {0, 0, 600, 300}} << QPoint(268, 168);
    // The window keeps its offset from the primary screen's corner: 2000 + 268 and 500 + 168.
    QTest::newRow("only a screen elsewhere")
        << QList<QRect>{{2000, 500, 1024, 768}} << QPoint(2268, 668);
    // The left is pulled back to 300 - 260 = 40. The height cannot fit, since 180 - 290 is
    // negative, so the top stops at 0 and the title bar stays reachable.
    QTest::newRow("a screen too small") << QList<QRect>{{0, 0, 300, 180}} << QPoint(40, 0);
}

void TestDrag::opensOnAScreen() {
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, expected);
    QCOMPARE(app::placeOnScreens(QRect(268, 168, 260, 290), screens, screens.first()), expected);
}

void TestDrag::whoMovesTheWindow_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("compositor");
    QTest::newRow("Wayland") << "wayland" << true;
    QTest::newRow("Wayland through EGL") << "wayland-egl" << true;
    QTest::newRow("X11") << "xcb" << false;
    QTest::newRow("offscreen") << "offscreen" << false;
    QTest::newRow("a virtual frame buffer") << "vnc" << false;
    QTest::newRow("none named") << "" << false;
}

// On Wayland the compositor moves the window; everywhere else the drag step
// and its magnet do, as on this test's own platform.
void TestDrag::whoMovesTheWindow() {
    QFETCH(QString, platform);
    // QTEST compares with the named column of the current row.
    QTEST(app::compositorPlacesWindows(platform), "compositor");
    QVERIFY(!app::compositorPlacesWindows(QGuiApplication::platformName()));
}

// Builds the application object and runs the slots. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDrag)
#include "tst_drag.moc"
