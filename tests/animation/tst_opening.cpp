// SPDX-License-Identifier: GPL-3.0-or-later
// The opening: each step's ticks, both chains' timing, the opened layout and
// its picture, whatever the order in which the two chains' ticks interleave.
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

#include "AnimationFixture.h"
#include "engine/displays/DisplayColours.h"

namespace {

// The opened layout, element by element.
const Probes kOpened =
    Probes{{"TransImg1", 'L', 0},    {"TransImg15", 'L', 66},  {"TransImg16", 'L', 76},
           {"TransImg2", 'T', 9},    {"TransImg11", 'T', 145}, {"TransImg11", 'V', 1},
           {"TransImg6", 'T', 72},   {"TransImg8", 'T', 81},   {"TransImg9", 'T', 105},
           {"TransImg10", 'T', 129}, {"TransImg7", 'T', 153},  {"TransImg12", 'T', 51},
           {"TransImg13", 'T', 72},  {"Text6", 'T', 81},       {"TransImg14", 'T', 101},
           {"File1", 'V', 1},        {"Text6", 'V', 1},        {"ПУТЬ", 'V', 0}} +
    displays(1);

// Drops the alpha byte: an opaque pixel reads 0xFF333333, which would not equal the plain 0x333333
// of the expected colours.
QRgb pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

}  // namespace

// Every test starts from a fresh Window, in which Timer1 and the tool panel's timer are already
// running, and none presses a button, so the player must stay untouched.
class TestOpening : public QObject {
    Q_OBJECT
  private slots:
    void stepTicks_data();
    void stepTicks();
    void chainTiming_data();
    void chainTiming();
    void openedLayout_data();
    void openedLayout();
    void openedPicture();
};

void TestOpening::stepTicks_data() {
    QTest::addColumn<QByteArray>("timer");
    QTest::addColumn<int>("tick");
    QTest::addColumn<Probes>("probes");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QByteArray>("started");

    // From -180 the panel moves 15 a tick, so tick 13 gives -180 + 12 * 15 = 0.
    QTest::newRow("main panel, first tick")
        << QByteArray("Timer1") << 1
        << Probes{{"TransImg1", 'L', -180}, {"TransImg15", 'L', -114}, {"TransImg16", 'L', -104}}
        << true << QByteArray("Timer1");
    QTest::newRow("main panel lands on 0 and goes on")
        << QByteArray("Timer1") << 13
        << Probes{{"TransImg1", 'L', 0}, {"TransImg15", 'L', 66}, {"TransImg16", 'L', 76}} << true
        << QByteArray("Timer1");
    // Tick 14 would give 15, past the limit, and is set back to 0. The top piece is still at -45
    // because Timer2 has been started but has not ticked yet.
    QTest::newRow("main panel passes 0 and snaps back") << QByteArray("Timer1") << 14
                                                        << Probes{{"TransImg1", 'L', 0},
                                                                  {"TransImg15", 'L', 66},
                                                                  {"TransImg16", 'L', 76},
                                                                  {"TransImg2", 'T', -45}}
                                                        << false << QByteArray("Timer2");
    QTest::newRow("top piece, first tick")
        << QByteArray("Timer2") << 1 << (Probes{{"TransImg2", 'T', -43}} + displays(0)) << true
        << QByteArray("Timer2");
    QTest::newRow("top piece lands on 9 and goes on")
        << QByteArray("Timer2") << 27 << (Probes{{"TransImg2", 'T', 9}} + displays(0)) << true
        << QByteArray("Timer2");
    // Tick 27 met the limit with -43 + 26 * 2 = 9; this one would give 11 and snaps. The connector
    // is still hidden at 121 until its own first tick.
    QTest::newRow("top piece passes 9, snaps, shows the displays")
        << QByteArray("Timer2") << 28
        << (Probes{{"TransImg2", 'T', 9}, {"TransImg11", 'V', 0}, {"TransImg11", 'T', 121}} +
            displays(1))
        << false << QByteArray("ВыдСоединение2");
    QTest::newRow("connector, first tick: shown already")
        << QByteArray("ВыдСоединение2") << 1
        << Probes{{"TransImg11", 'T', 122}, {"TransImg11", 'V', 1}, {"File1", 'V', 0}} << true
        << QByteArray("ВыдСоединение2");
    QTest::newRow("connector lands on 145 and goes on")
        << QByteArray("ВыдСоединение2") << 24 << Probes{{"TransImg11", 'T', 145}, {"File1", 'V', 0}}
        << true << QByteArray("ВыдСоединение2");
    // 122 + 24 = 146 is past 145 and snaps back. The empty last column means that no further timer
    // is expected: the main chain ends here.
    QTest::newRow("connector passes 145, snaps, shows the list")
        << QByteArray("ВыдСоединение2") << 25
        << Probes{{"TransImg11", 'T', 145}, {"TransImg11", 'V', 1}, {"File1", 'V', 1}} << false
        << QByteArray();
    // The buttons first move up by 3 and the wide piece jumps from 0 to -102.
    QTest::newRow("tool panel, first tick")
        << QByteArray("ВыдвиганиеИнструм") << 1 << toolPanel(-78, -102) << true
        << QByteArray("ВыдвиганиеИнструм");
    // -78 + 50 * 3 = 72, with the wide piece 24 above it at 48.
    QTest::newRow("tool panel lands on 72 and goes on")
        << QByteArray("ВыдвиганиеИнструм") << 51 << toolPanel(72, 48) << true
        << QByteArray("ВыдвиганиеИнструм");
    // The panel would reach 75 and is set back to 72, while the wide piece keeps 75 - 24 = 51.
    // From here on it is 21 above the panel instead of 24, which is why the closing's first tick
    // moves it further than the rest.
    QTest::newRow("tool panel passes 72; all but the wide piece snap")
        << QByteArray("ВыдвиганиеИнструм") << 52 << toolPanel(72, 51) << false << QByteArray();
}

void TestOpening::stepTicks() {
    QFETCH(QByteArray, timer);
    QFETCH(int, tick);
    QFETCH(Probes, probes);
    QFETCH(bool, running);
    QFETCH(QByteArray, started);
    Window w;
    // Both chains run while waiting, but the return comes right after the wanted tick, in the
    // middle of a period.
    w.untilTick(timer.constData(), tick);
    checkProbes(w, probes);
    QCOMPARE(w.on(timer.constData()), running);
    if (!started.isEmpty()) QVERIFY(w.on(started.constData()));
    QVERIFY(w.player->calls.isEmpty());
}

// The periods follow from the tick counts: 14, then 28 more up to 42, then 25 more up to 67. The
// tool panel runs beside them from period 1 and is done after 52.
void TestOpening::chainTiming_data() {
    QTest::addColumn<QByteArray>("timer");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("main panel") << QByteArray("Timer1") << 1 << 14;
    QTest::newRow("top piece") << QByteArray("Timer2") << 15 << 42;
    QTest::newRow("connector") << QByteArray("ВыдСоединение2") << 43 << 67;
    QTest::newRow("tool panel") << QByteArray("ВыдвиганиеИнструм") << 1 << 52;
}

// With every running timer ticking once per period.
void TestOpening::chainTiming() {
    QFETCH(QByteArray, timer);
    QFETCH(int, first);
    QFETCH(int, last);
    Window w;
    int seenFirst = 0, seenLast = 0, rounds = 0;
    while (rounds < 1000) {
        // Read before the round, because a tick can switch timers. In period 14 Timer1 ends and
        // Timer2 starts; read afterwards, Timer1 would seem to end at 13 and Timer2 to begin at 14
        // instead of 15.
        const bool due = w.on(timer.constData());
        if (w.round() == 0) break;
        ++rounds;
        if (due) {
            // 0 can stand for "not seen yet" because rounds has already been raised to at least 1.
            if (!seenFirst) seenFirst = rounds;
            seenLast = rounds;
        }
    }
    QCOMPARE(rounds, 67);
    QCOMPARE(seenFirst, first);
    QCOMPARE(seenLast, last);
}

void TestOpening::openedLayout_data() {
    QTest::addColumn<QString>("order");
    // The row name is also the value: openedLayout() picks its branch by a word in it, and a row
    // without a known word falls through to the random order.
    for (const char* order : {"each period in table order", "each period backwards",
                              "tool panel first", "main panel first", "random"})
        QTest::newRow(order) << QString::fromUtf8(order);
}

// The two chains move disjoint elements, so their interleaving cannot matter.
void TestOpening::openedLayout() {
    QFETCH(QString, order);
    Window reference;
    reference.open();

    Window w;
    if (order.contains(QLatin1String("table")))
        QCOMPARE(w.runOut(), 67);
    else if (order.contains(QLatin1String("backwards")))
        QCOMPARE(w.runOut(1000, true), 67);
    else if (order.startsWith(QLatin1String("tool"))) {
        // With the tool chain finished beforehand, the main chain alone still needs its 67
        // periods.
        w.fire("ВыдвиганиеИнструм", 52);
        QVERIFY(!w.on("ВыдвиганиеИнструм"));
        QCOMPARE(w.runOut(), 67);
    } else if (order.startsWith(QLatin1String("main"))) {
        // Each call fires a step's full tick count, so its last tick starts the timer fired next.
        // What remains is the tool panel's 52 periods.
        w.fire("Timer1", 14);
        w.fire("Timer2", 28);
        w.fire("ВыдСоединение2", 25);
        QCOMPARE(w.runOut(), 52);
    } else {
        // The fixed seed gives the same sequence of picks in every run, so a failure can be
        // repeated.
        QRandomGenerator random(20261220);
        for (int guard = 0; guard < 1000; ++guard) {
            QList<app::SkinTimer*> running;
            for (app::SkinTimer* t : w.form->timers())
                if (t->Enabled()) running << t;
            // Leaves before bounded() would be asked for an index into an empty list. Both chains
            // together need 67 + 52 = 119 ticks, well under the guard of 1000.
            if (running.isEmpty()) break;
            running[random.bounded(qsizetype(running.size()))]->fire();
        }
    }
    checkProbes(w, kOpened);
    for (app::SkinTimer* t : w.form->timers()) QVERIFY2(!t->Enabled(), qPrintable(t->objectName()));
    // Goes beyond kOpened: every element's place and visibility must equal those of a window
    // opened in table order.
    QCOMPARE(w.layout(), reference.layout());
    QVERIFY(w.player->calls.isEmpty());
}

// Where the text boxes and displays sit, their own colours show, in front of
// the main panel; before the opening the background shows there.
void TestOpening::openedPicture() {
    Window w;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    // Taken before any tick; with manual pacing the opening cannot advance while the window is
    // being exposed.
    const QImage before = w.form->grab().toImage();
    w.open();
    const QImage after = w.form->grab().toImage();
    // Optional: saves the picture to the path in the variable, and no check depends on it.
    if (qEnvironmentVariableIsSet("MP3PLAYER_SCREENSHOT"))
        after.save(qEnvironmentVariable("MP3PLAYER_SCREENSHOT"));
    // The spots below are pixel positions in an image of this size; a scaled display would give a
    // larger one and shift them.
    QCOMPARE(after.size(), QSize(260, 290));

    struct Spot {
        int x, y;
        QRgb opened;
    };
    const Spot spots[] = {
        {90, 86, 0x333333},    // Text1, the caption line
        {180, 86, 0x333333},   // Text2, the total time
        {47, 104, 0x333333},   // Text3
        {83, 104, 0x333333},   // Text4
        {143, 108, 0x333333},  // Text5, the elapsed time
        {110, 136, 0x000000},  // the scope, above its resting centre line
        {27, 130, engine::kDisplayUnlit.rgb() & 0xFFFFFF},   // the left level meter, at rest
        {192, 130, engine::kDisplayUnlit.rgb() & 0xFFFFFF},  // the right level meter
    };
    for (const Spot& s : spots) {
        // The first picture must show the background here, otherwise the expected colour might
        // have been there without the opening.
        QCOMPARE(pixel(before, s.x, s.y), QRgb(0x404040));
        QCOMPARE(pixel(after, s.x, s.y), s.opened);
    }
}

QTEST_MAIN(TestOpening)
#include "tst_opening.moc"
