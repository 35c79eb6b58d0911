// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the displays can be seen, as the player's display pace is told.
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "engine/displays/Scope.h"
#include "playback/DisplayPace.h"

// Records every value the pace reports through its callback and checks it against the window being
// exposed, hidden and shown again, and against its three displays being hidden one by one. Each
// test starts from a new window that is not yet shown. Changes may arrive through the event loop,
// so expected ones are polled for, and expected silence is checked after a short wait.
class TestDisplayPace : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        told.clear();
        window = std::make_unique<QWidget>();
        window->resize(260, 290);
        // The reference to the pointer matters: it stores each new display in the array, which the
        // pace is then built from.
        for (auto*& d : displays) {
            d = new engine::Scope(nullptr, window.get());
            d->resize(20, 20);
        }
        pace = new playback::DisplayPace(window.get(), {displays[0], displays[1], displays[2]},
                                         [this](bool seen) { told << seen; });
    }
    void cleanup() { window.reset(); }
    void seenOnlyOnceTheWindowIsExposed();
    void seenWhileAnyDisplayIsShown();
    void notSeenWhileTheWindowIsHidden();

  private:
    std::unique_ptr<QWidget> window;
    engine::PixelDisplay* displays[3] = {};
    playback::DisplayPace* pace = nullptr;
    QList<bool> told;
};

void TestDisplayPace::seenOnlyOnceTheWindowIsExposed() {
    QCOMPARE(told, QList<bool>{false});  // the opening's first moments draw nothing
    QTest::qWait(20);
    QCOMPARE(told, QList<bool>{false});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(told, (QList<bool>{false, true}));
}

void TestDisplayPace::seenWhileAnyDisplayIsShown() {
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(pace->seen());
    displays[0]->hide();
    displays[2]->hide();
    // Gives a late report time to arrive; checking at once could pass too early.
    QTest::qWait(20);
    QVERIFY(pace->seen());  // one is still shown
    displays[1]->hide();
    QTRY_VERIFY(!pace->seen());
    displays[2]->show();
    QTRY_VERIFY(pace->seen());
    // The exact list also proves that hiding the first two displays reported nothing.
    QCOMPARE(told, (QList<bool>{false, true, false, true}));
}

void TestDisplayPace::notSeenWhileTheWindowIsHidden() {
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(pace->seen());
    window->hide();
    QTRY_VERIFY(!pace->seen());
    window->show();
    QTRY_VERIFY(pace->seen());
}

QTEST_MAIN(TestDisplayPace)
#include "tst_displaypace.moc"
