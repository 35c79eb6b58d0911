// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "playback/DisplayText.h"

// Compares the two number-to-text functions with fixed tables. Each data slot fills the rows for
// the test slot of the same name, which fetches them by column name and checks one row per run.
// Neither needs a window.
class TestDisplayText : public QObject {
    Q_OBJECT
  private slots:
    void timeText_data();
    void timeText();
    void decimalText_data();
    void decimalText();
};

void TestDisplayText::timeText_data() {
    QTest::addColumn<qint32>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0:0";
    QTest::newRow("no leading zero") << 5 << "0:5";
    QTest::newRow("last second of a minute") << 59 << "0:59";
    QTest::newRow("one minute") << 60 << "1:0";
    QTest::newRow("seconds not filled to two digits") << 65 << "1:5";
    QTest::newRow("ten minutes") << 600 << "10:0";
    QTest::newRow("ten minutes five") << 605 << "10:5";
    QTest::newRow("no hours field") << 3600 << "60:0";
    // Division truncates toward zero and the remainder keeps the sign: -65 gives -1 and -5.
    QTest::newRow("negative: both parts signed") << -65 << "-1:-5";
    QTest::newRow("negative under a minute") << -5 << "0:-5";
    // 35791394 * 60 is 2147483640, which leaves 7.
    QTest::newRow("largest 32-bit") << 2147483647 << "35791394:7";
    // Written as a subtraction because 2147483648 doesn't fit in an int, so negating it would give
    // a wider type.
    QTest::newRow("smallest 32-bit") << qint32(-2147483647 - 1) << "-35791394:-8";
}

void TestDisplayText::timeText() {
    QFETCH(qint32, seconds);
    QFETCH(QString, text);
    QCOMPARE(playback::timeText(seconds), text);
}

void TestDisplayText::decimalText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    // Zero compares equal to -0.0, but plain formatting of the double would print the sign.
    QTest::newRow("negative zero has no sign") << -0.0 << "0";
    QTest::newRow("negative, no blank") << -5.0 << "-5";
    QTest::newRow("no group separators") << 70000.0 << "70000";
    QTest::newRow("whole double, no point") << 100.0 << "100";
    // Ten digits: Qt's default of six significant digits would turn this into an exponent form.
    QTest::newRow("largest 32-bit") << 2147483647.0 << "2147483647";
    QTest::newRow("smallest 16-bit") << -32768.0 << "-32768";
    QTest::newRow("a fraction keeps its digits") << 2.5 << "2.5";
}

void TestDisplayText::decimalText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(playback::decimalText(value), text);
}

QTEST_GUILESS_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
