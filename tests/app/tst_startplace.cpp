// SPDX-License-Identifier: GPL-3.0-or-later
// The place the window opens at, on a screen layout where its stored place
// (268, 168) lies on no screen: run on a 240 x 150 screen.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "FakePlayer.h"
#include "app/Form1.h"
#include "app/Startup.h"

class TestStartPlace : public QObject {
    Q_OBJECT
  private slots:
    void opensOnTheScreenWhenItsPlaceIsOnNone();
};

void TestStartPlace::opensOnTheScreenWhenItsPlaceIsOnNone() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (screen.contains(268, 168)) QSKIP("needs a screen that does not hold 268, 168");
    QCOMPARE(QGuiApplication::screens().size(), 1);
    app::SkinTimer::setManualPacing(true);
    app::Form1 form(std::make_unique<FakePlayer>());
    app::keepOnScreen(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Too small for the whole window: its top-left corner at the screen's.
    QCOMPARE(form.pos(), QPoint(0, 0));
    QCOMPARE(form.Left(), 0.f);
    QCOMPARE(form.Top(), 0.f);
}

QTEST_MAIN(TestStartPlace)
#include "tst_startplace.moc"
