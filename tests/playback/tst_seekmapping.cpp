// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <optional>

#include "playback/SeekMapping.h"
#include "playback/VolumeScale.h"

// Checks the arithmetic that ties seconds to the 100-pixel seek groove and the volume thumb's
// place to a volume, without a window. Each _data slot fills a table, and QtTest runs the slot of
// the same name once per row. Many rows sit where rounding, holding at an end or a zero length
// decides the result. The optional float is declared as a metatype so that it can be a table
// column, in which an empty value means that the thumb is not to be placed.
Q_DECLARE_METATYPE(std::optional<float>)

class TestSeekMapping : public QObject {
    Q_OBJECT
  private slots:
    // QtTest pairs the slots by name, so a test and its _data slot have to be renamed together.
    void secondsPerPercent_data();
    void secondsPerPercent();
    void seekTarget_data();
    void seekTarget();
    void thumbPlacement_data();
    void thumbPlacement();
    void volumeScale_data();
    void volumeScale();
};

void TestSeekMapping::secondsPerPercent_data() {
    QTest::addColumn<qint32>("length");
    QTest::addColumn<qint32>("perPercent");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("50 rounds half down to even") << 50 << 0;
    QTest::newRow("51") << 51 << 1;
    QTest::newRow("149") << 149 << 1;
    QTest::newRow("150 rounds half up to even") << 150 << 2;
    QTest::newRow("250 rounds half down to even") << 250 << 2;
    QTest::newRow("251") << 251 << 3;
    // 3.5 goes up to 4 and 4.5 down to 4. Rounding halves up would give 4 and 5, so the two rows
    // together pin rounding to even.
    QTest::newRow("350") << 350 << 4;
    QTest::newRow("450") << 450 << 4;
    QTest::newRow("600") << 600 << 6;
}

void TestSeekMapping::secondsPerPercent() {
    QFETCH(qint32, length);
    QFETCH(qint32, perPercent);
    QCOMPARE(playback::secondsPerPercent(length), perPercent);
}

// The end of the groove is the end of the track, whatever the rounding of
// seconds per percent would have said.
void TestSeekMapping::seekTarget_data() {
    QTest::addColumn<qint32>("length");
    QTest::addColumn<qint32>("offset");
    QTest::addColumn<qint32>("target");
    QTest::newRow("600 s, middle") << 600 << 50 << 300;
    QTest::newRow("600 s, end") << 600 << 100 << 600;
    QTest::newRow("600 s, start") << 600 << 0 << 0;
    QTest::newRow("30 s, end (no division by zero)") << 30 << 100 << 30;
    QTest::newRow("30 s, middle") << 30 << 50 << 15;
    QTest::newRow("149 s, end is the end, not 100") << 149 << 100 << 149;
    QTest::newRow("151 s, end is the end, not 200") << 151 << 100 << 151;
    QTest::newRow("151 s, 75.5 rounds to even 76") << 151 << 50 << 76;
    QTest::newRow("50 s, 0.5 rounds to even 0") << 50 << 1 << 0;
    QTest::newRow("150 s, 1.5 rounds to even 2") << 150 << 1 << 2;
    QTest::newRow("no length yet") << 0 << 40 << 0;
    // The product 2147483647 * 100 does not fit in 32 bits, so the calculation must be wider or
    // avoid it.
    QTest::newRow("longest track, no overflow") << 2147483647 << 100 << 2147483647;
}

void TestSeekMapping::seekTarget() {
    QFETCH(qint32, length);
    QFETCH(qint32, offset);
    QFETCH(qint32, target);
    // The function takes the offset first, while the table lists the length first. Both are
    // qint32, so the compiler would not notice a swap.
    QCOMPARE(playback::seekTarget(offset, length), target);
}

// The expected place is 76 + 100 * position / length, held between 76 and 176: 3 s of 30 gives 86.
// Whole seconds per percent would go wrong here, as 149 s at 1 per percent would land at 225.
void TestSeekMapping::thumbPlacement_data() {
    QTest::addColumn<qint32>("length");
    QTest::addColumn<qint32>("position");
    QTest::addColumn<std::optional<float>>("left");
    QTest::newRow("600 s at 300") << 600 << 300 << std::optional<float>(126);
    QTest::newRow("149 s at its end stays in the groove")
        << 149 << 149 << std::optional<float>(176);
    QTest::newRow("151 s at its end reaches the end") << 151 << 151 << std::optional<float>(176);
    QTest::newRow("30 s at 3 (short track)") << 30 << 3 << std::optional<float>(86);
    QTest::newRow("200 s at 3, not rounded to a pixel") << 200 << 3 << std::optional<float>(77.5f);
    QTest::newRow("past the end held at 176") << 30 << 45 << std::optional<float>(176);
    QTest::newRow("before the start held at 76") << 600 << -5 << std::optional<float>(76);
    // Empty rather than 76, so that a caller can tell an unknown length from a track at its start.
    QTest::newRow("no length: no placement") << 0 << 3 << std::optional<float>();
}

void TestSeekMapping::thumbPlacement() {
    QFETCH(qint32, length);
    QFETCH(qint32, position);
    QFETCH(std::optional<float>, left);
    // Optionals are compared with ==, without the tolerance QCOMPARE gives plain floats; the
    // places in the table are all exact in a float.
    QCOMPARE(playback::seekThumbLeft(position, length), left);
}

// The thumb travels 50 pixels for 100 steps of volume, so the volume is 100 - 2 * (top - 101): 124
// gives 100 - 46 = 54.
void TestSeekMapping::volumeScale_data() {
    QTest::addColumn<float>("top");
    QTest::addColumn<double>("volume");
    QTest::newRow("top") << 101.f << 100.0;
    QTest::newRow("one pixel down") << 102.f << 98.0;
    QTest::newRow("111") << 111.f << 80.0;
    QTest::newRow("124") << 124.f << 54.0;
    QTest::newRow("middle") << 126.f << 50.0;
    QTest::newRow("one above the bottom") << 150.f << 2.0;
    QTest::newRow("bottom") << 151.f << 0.0;
}

void TestSeekMapping::volumeScale() {
    QFETCH(float, top);
    QFETCH(double, volume);
    QCOMPARE(playback::volumeAt(top), volume);
}

QTEST_GUILESS_MAIN(TestSeekMapping)
#include "tst_seekmapping.moc"
