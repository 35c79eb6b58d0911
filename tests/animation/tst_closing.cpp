// SPDX-License-Identifier: GPL-3.0-or-later
// The closing: its steps from the opened layout, the closed state and the
// unload, the press itself, a press before the opening has finished, a second
// press while the closing runs, and a modal dialog open while it runs.
#include <QDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "AnimationFixture.h"

// Opens a window by firing its timers by hand, presses close and follows the chain connector, top
// piece, tool panel, main panel, where each step's last tick starts the next timer and the last
// one unloads the window. The four steps take 25, 28, 31 and 19 ticks, which is the 103 periods
// expected throughout. Each test builds its own Window; the pacing mode of the timers is set
// outside it and so outlives it. The declaration here lets pressStopsFirst use a mouse button as a
// data column.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// The timers of both opening chains; earlyClose() expects the press to have switched off all of
// them, whichever were running.
const char* const kOpeningTimers[] = {"Timer1", "Timer2", "ВыдСоединение2", "ВыдвиганиеИнструм"};

// Calls the handler directly, without event delivery; pressStopsFirst() covers the way through the
// window.
void pressClose(Window& w) {
    w.form->TransImg17_MouseDown(1, 0, 0, 0);
}

// The closed state; a second press moves the connector, the top piece and the
// tool panel one step further, so those are given.
Probes closed(float connector, float topPiece, float toolTop) {
    // The main panel ends at -285 whether or not there was a second press, since it is the last
    // step and nothing restarts it. Its followers keep their offsets of 66 and 76: -285 + 66 =
    // -219 and -285 + 76 = -209. TransImg17 does not move with them.
    return Probes{
               {"TransImg11", 'T', connector}, {"TransImg11", 'V', 0},   {"File1", 'V', 0},
               {"TransImg2", 'T', topPiece},   {"TransImg1", 'L', -285}, {"TransImg15", 'L', -219},
               {"TransImg16", 'L', -209},      {"TransImg17", 'L', 242}, {"TransImg17", 'T', 4},
               {"TransImg17", 'V', 1}} +
           displays(0) + toolPanel(toolTop, toolTop - 24);
}

}  // namespace

// Qt Test runs the private slots in the order declared and feeds each one the rows of its _data
// slot, where there is one.
class TestClosing : public QObject {
    Q_OBJECT
  private slots:
    void stepTicks_data();
    void stepTicks();
    void closedAndUnloaded();
    void pressStopsFirst_data();
    void pressStopsFirst();
    void earlyClose_data();
    void earlyClose();
    void secondPress_data();
    void secondPress();
    void unloadWaitsForModalScope();
    void unloadWaitsForModalDialog();
    void atThePlatformsPace();
};

void TestClosing::stepTicks_data() {
    QTest::addColumn<QByteArray>("timer");
    QTest::addColumn<int>("tick");
    QTest::addColumn<Probes>("probes");
    QTest::addColumn<bool>("running");
    // The timer that must be running after the tick: the same one while its step goes on, the next
    // one once it has ended. Empty marks the row in which the window unloads instead.
    QTest::addColumn<QByteArray>("started");

    QTest::newRow("connector, first tick: the list hidden")
        << QByteArray("УбрСоединение2") << 1
        << (Probes{{"TransImg11", 'T', 144}, {"TransImg11", 'V', 1}, {"File1", 'V', 0}} +
            displays(1))
        << true << QByteArray("УбрСоединение2");
    // A step ends only when its limit is passed, not when it is met: 145 - 24 = 121 still leaves
    // the timer running, and tick 25 gives 120 and ends it.
    QTest::newRow("connector lands on 121 and goes on")
        << QByteArray("УбрСоединение2") << 24
        << Probes{{"TransImg11", 'T', 121}, {"TransImg11", 'V', 1}} << true
        << QByteArray("УбрСоединение2");
    QTest::newRow("connector passes 121 and is hidden")
        << QByteArray("УбрСоединение2") << 25
        << Probes{{"TransImg11", 'T', 120}, {"TransImg11", 'V', 0}, {"TransImg2", 'T', 9}} << false
        << QByteArray("Timer3");
    QTest::newRow("top piece, first tick: the displays hidden")
        << QByteArray("Timer3") << 1 << (Probes{{"TransImg2", 'T', 7}} + displays(0)) << true
        << QByteArray("Timer3");
    QTest::newRow("top piece lands on -45 and goes on")
        << QByteArray("Timer3") << 27 << Probes{{"TransImg2", 'T', -45}} << true
        << QByteArray("Timer3");
    // 9 - 2 * 28 = -47. The tool panel still has its opened place, because untilTick() returns
    // straight after this tick, before the timer just started has ticked.
    QTest::newRow("top piece passes -45, not snapped")
        << QByteArray("Timer3") << 28 << (Probes{{"TransImg2", 'T', -47}} + toolPanel(72, 51))
        << false << QByteArray("УберИнструм");
    // The wide piece moves 8, from 51 to 43, the others 5.
    QTest::newRow("tool panel, first tick")
        << QByteArray("УберИнструм") << 1 << toolPanel(67, 43) << true << QByteArray("УберИнструм");
    // 72 - 5 * 31 = -83, the first value below -81. The wide piece made one step of 8 and then 30
    // of 5: 51 - 8 - 150 = -107, which is 24 less than the panel.
    QTest::newRow("tool panel passes -81, not snapped")
        << QByteArray("УберИнструм") << 31 << (toolPanel(-83, -107) + Probes{{"TransImg1", 'L', 0}})
        << false << QByteArray("Timer4");
    QTest::newRow("main panel, first tick")
        << QByteArray("Timer4") << 1
        << Probes{{"TransImg1", 'L', -15}, {"TransImg15", 'L', 51}, {"TransImg16", 'L', 61}} << true
        << QByteArray("Timer4");
    QTest::newRow("main panel past its design place, still going")
        << QByteArray("Timer4") << 18
        << Probes{{"TransImg1", 'L', -270}, {"TransImg15", 'L', -204}, {"TransImg16", 'L', -194}}
        << true << QByteArray("Timer4");
    // 15 * 19 = 285, while tick 18 reached only -270, short of the limit.
    QTest::newRow("main panel passes -280: the window unloads")
        << QByteArray("Timer4") << 19
        << Probes{{"TransImg1", 'L', -285}, {"TransImg15", 'L', -219}, {"TransImg16", 'L', -209}}
        << false << QByteArray();
}

void TestClosing::stepTicks() {
    QFETCH(QByteArray, timer);
    QFETCH(int, tick);
    QFETCH(Probes, probes);
    QFETCH(bool, running);
    QFETCH(QByteArray, started);
    Window w;
    w.open();
    // Created before the press, so that an unload at any point of the closing is counted.
    QSignalSpy unloaded(w.form.get(), &app::Form1::unloaded);
    pressClose(w);
    w.untilTick(timer.constData(), tick);
    checkProbes(w, probes);
    QCOMPARE(w.on(timer.constData()), running);
    if (!started.isEmpty()) QVERIFY(w.on(started.constData()));
    // Checks both ways: one unload in the last row, none in the rows before it.
    QCOMPARE(unloaded.count(), started.isEmpty() ? 1 : 0);
}

void TestClosing::closedAndUnloaded() {
    Window w;
    w.open();
    // The window has to be on screen first, or the later check that it is no longer visible would
    // hold without any unload.
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QSignalSpy unloaded(w.form.get(), &app::Form1::unloaded);
    pressClose(w);
    QCOMPARE(w.runOut(), 103);
    checkProbes(w, closed(120, -47, -83));
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(w.form->isUnloaded());
    QVERIFY(!w.form->isVisible());
    for (app::SkinTimer* t : w.form->timers()) QVERIFY2(!t->Enabled(), qPrintable(t->objectName()));
    // One Stop is the whole record, so neither the opening nor the 103 closing periods called the
    // player in any other way that it records.
    QCOMPARE(w.player->calls, QStringList{QStringLiteral("Stop")});
}

void TestClosing::pressStopsFirst_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

// Through the window, so that the close button, in front of the title bar, gets it.
void TestClosing::pressStopsFirst() {
    QFETCH(Qt::MouseButton, button);
    Window w;
    w.open();
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    const QStringList opened = w.layout();
    // Inside TransImg17, which stands at 242, 4.
    const QPoint onClose(248, 10);
    QTest::mousePress(w.form->windowHandle(), button, {}, onClose);
    QCOMPARE(w.player->calls, QStringList{QStringLiteral("Stop")});
    // The press only stops the player and starts the first timer; nothing may move before that
    // timer ticks.
    QCOMPARE(w.layout(), opened);
    QVERIFY(w.on("УбрСоединение2"));
    QTest::mouseRelease(w.form->windowHandle(), button, {}, onClose);
    QSignalSpy unloaded(w.form.get(), &app::Form1::unloaded);
    QCOMPARE(w.runOut(), 103);
    QCOMPARE(unloaded.count(), 1);
    // Still a single Stop: neither the release nor the closing adds another.
    QCOMPARE(w.player->calls, QStringList{QStringLiteral("Stop")});
}

void TestClosing::earlyClose_data() {
    QTest::addColumn<int>("mainTicks");
    QTest::addColumn<int>("toolTicks");
    // Ticks of the main chain: 1-14 Timer1, 15-42 Timer2, 43-67 ВыдСоединение2.
    const struct {
        int ticks;
        const char* state;
    } mains[] = {{0, "main panel not yet moved"}, {7, "main panel sliding"},
                 {14, "top piece started"},       {30, "top piece sliding"},
                 {42, "connector started"},       {55, "connector sliding"},
                 {67, "main chain done"}};
    const struct {
        int ticks;
        const char* state;
    } tools[] = {
        {0, "tool panel not yet moved"}, {20, "tool panel sliding"}, {52, "tool chain done"}};
    // Each main state is paired with each tool state, 7 * 3 = 21 rows, since the two opening
    // chains advance independently.
    for (const auto& m : mains)
        for (const auto& t : tools) QTest::addRow("%s, %s", m.state, t.state) << m.ticks << t.ticks;
}

// Whatever the opening has reached, the closing takes it apart and the window unloads.
void TestClosing::earlyClose() {
    QFETCH(int, mainTicks);
    QFETCH(int, toolTicks);
    Window w;
    // One pass is one tick of the main chain. The break matters where a step ends: tick 14 of
    // Timer1 starts Timer2, which the inner loop would otherwise fire in the same pass.
    for (int i = 0; i < mainTicks; ++i)
        for (const char* t : {"Timer1", "Timer2", "ВыдСоединение2"})
            if (w.on(t)) {
                w.timer(t).fire();
                break;
            }
    w.fire("ВыдвиганиеИнструм", toolTicks);
    QSignalSpy unloaded(w.form.get(), &app::Form1::unloaded);
    const QStringList before = w.layout();

    pressClose(w);
    QCOMPARE(w.player->calls, QStringList{QStringLiteral("Stop")});
    QCOMPARE(w.layout(), before);
    for (const char* t : kOpeningTimers) QVERIFY2(!w.on(t), t);

    const int rounds = w.runOut();
    // A part that is not fully out has less far to go, so 103 is the upper bound. After 7 opening
    // ticks TransImg1 is at -90 and needs 13 steps of 15 to reach -285, against 19 from 0.
    QVERIFY2(rounds <= 103, qPrintable(QString::number(rounds)));
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(w.form->isUnloaded());
    // The closing does not snap, so the final places depend on where each part started. The limits
    // are therefore checked as inequalities, and the followers by their offsets from the part they
    // follow.
    QVERIFY(w.el("TransImg1").Left() < -280);
    QVERIFY(w.el("TransImg2").Top() < -45);
    QVERIFY(w.el("TransImg6").Top() < -81);
    QVERIFY(w.el("TransImg11").Top() < 121);
    const float tool = w.el("TransImg6").Top();
    const float main = w.el("TransImg1").Left();
    checkProbes(w, Probes{{"TransImg11", 'V', 0},
                          {"File1", 'V', 0},
                          {"TransImg15", 'L', main + 66},
                          {"TransImg16", 'L', main + 76}} +
                       displays(0) + toolPanel(tool, tool - 24));
}

// The second press starts the connector timer again. A step that had already ended is past its
// limit, so it moves once more, ends at once and starts the next. At round 90 that makes 120 - 1 =
// 119, -47 - 2 = -49 and -83 - 5 = -88; at round 10 the connector is still on its way and gets no
// extra step.
void TestClosing::secondPress_data() {
    QTest::addColumn<int>("atRound");
    QTest::addColumn<float>("connector");
    QTest::addColumn<float>("topPiece");
    QTest::addColumn<float>("toolTop");
    // Periods of the closing: 1-25 connector, 26-53 top piece, 54-84 tool panel, 85-103 main panel.
    QTest::newRow("connector retracting: it goes on") << 10 << 120.f << -47.f << -83.f;
    QTest::newRow("top piece retracting: the connector one more") << 30 << 119.f << -47.f << -83.f;
    QTest::newRow("tool panel retracting: connector and top piece one more")
        << 60 << 119.f << -49.f << -83.f;
    QTest::newRow("main panel retracting: every ended step one more")
        << 90 << 119.f << -49.f << -88.f;
}

void TestClosing::secondPress() {
    QFETCH(int, atRound);
    QFETCH(float, connector);
    QFETCH(float, topPiece);
    QFETCH(float, toolTop);
    Window w;
    w.open();
    QSignalSpy unloaded(w.form.get(), &app::Form1::unloaded);
    pressClose(w);
    // Each period must still fire something, which proves that the closing has not ended before
    // the second press.
    for (int i = 0; i < atRound; ++i) QVERIFY(w.round() > 0);
    w.form->TransImg17_MouseDown(2, 0, 5, 5);
    // The repeated steps tick alongside the one in progress, so the total stays at 103.
    QCOMPARE(atRound + w.runOut(), 103);
    checkProbes(w, closed(connector, topPiece, toolTop));
    QCOMPARE(unloaded.count(), 1);
    // Unlike the timers' work, the call to the player is repeated with each press.
    QCOMPARE(w.player->calls, (QStringList{QStringLiteral("Stop"), QStringLiteral("Stop")}));
}

// A dialog of the window (a ModalScope) is open while the closing runs to its
// end: the window stays until the dialog has closed and its handler returned.
void TestClosing::unloadWaitsForModalScope() {
    Window w;
    w.open();
    w.form->show();
    QSignalSpy unloaded(w.form.get(), &app::Form1::unloaded);
    // Held by pointer so that the scope can be ended in the middle of the test.
    auto dialog = std::make_unique<app::Form1::ModalScope>(*w.form);
    pressClose(w);
    // The timers run their full course; only the unload is held back.
    QCOMPARE(w.runOut(), 103);
    QCOMPARE(unloaded.count(), 0);
    QVERIFY(!w.form->isUnloaded());
    QVERIFY(w.form->isVisible());

    dialog.reset();
    // The handler that held the dialog still runs to its end with the elements.
    w.form->ПУТЬ->setText(QStringLiteral("/music/"));
    // Ending the scope does not unload on the spot. The unload comes once the event loop runs
    // again, which the wait below provides.
    QCOMPARE(unloaded.count(), 0);
    QVERIFY(unloaded.wait());
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(w.form->isUnloaded());
    QVERIFY(!w.form->isVisible());
}

// The same with a real modal dialog: the closing ticks run inside its event loop.
void TestClosing::unloadWaitsForModalDialog() {
    Window w;
    w.open();
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QSignalSpy unloaded(w.form.get(), &app::Form1::unloaded);
    int rounds = 0;
    // Starts at a value the comparison below rejects, so the test fails if the timer callback
    // never ran.
    int unloadsWhileOpen = -1;
    bool elementsWhileOpen = false;
    auto folderButton = [&] {
        // Declared before the dialog and so destroyed after it: the scope still holds while the
        // dialog is taken down.
        app::Form1::ModalScope scope(*w.form);
        QDialog dialog(w.form.get());
        dialog.setModal(true);
        // Queued before exec(), which blocks, and run by the dialog's own event loop. Results are
        // stored and compared later, because a failing QCOMPARE here would return from the
        // callback before accept() and leave exec() running.
        QTimer::singleShot(0, &dialog, [&] {
            w.form->TransImg17_MouseDown(1, 0, 0, 0);
            rounds = w.runOut();
            unloadsWhileOpen = int(unloaded.count());
            elementsWhileOpen = w.form->isVisible() && !w.form->isUnloaded();
            dialog.accept();
        });
        const int result = dialog.exec();
        // Runs after the closing chain has ended but with the scope still alive, so the elements
        // must still be usable.
        w.form->ПУТЬ->setText(QStringLiteral("/music/"));
        return result;
    };
    QCOMPARE(folderButton(), int(QDialog::Accepted));
    QCOMPARE(rounds, 103);
    QCOMPARE(unloadsWhileOpen, 0);
    QVERIFY(elementsWhileOpen);
    QCOMPARE(w.form->ПУТЬ->Text(), QStringLiteral("/music/"));
    QVERIFY(unloaded.wait());
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(w.form->isUnloaded());
}

// The timers ticking by themselves: the window opens, and a close press
// during the opening still ends in the unload.
void TestClosing::atThePlatformsPace() {
    // A destructor, so that manual pacing returns even when a failed check leaves the test early.
    // Declared before the window, it acts after the window is gone.
    struct ManualAfter {
        ~ManualAfter() { app::SkinTimer::setManualPacing(true); }
    } forTheTestsThatFollow;
    Window w(false);
    QSignalSpy unloaded(w.form.get(), &app::Form1::unloaded);
    // Timer2 is started by the last tick of Timer1, so once it runs the main panel has snapped to
    // 0 and the opening is only partly done.
    QTRY_VERIFY_WITH_TIMEOUT(w.on("Timer2"), 10000);
    QCOMPARE(w.el("TransImg1").Left(), 0.f);
    pressClose(w);
    // The wait processes events, which the timers need in order to tick by themselves; it returns
    // false if no unload comes within ten seconds.
    QVERIFY(unloaded.wait(10000));
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(w.el("TransImg1").Left() < -280);
    for (app::SkinTimer* t : w.form->timers()) QVERIFY2(!t->Enabled(), qPrintable(t->objectName()));
}

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
