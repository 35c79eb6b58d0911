// The scope and the level meters, fed from a ring of known sound.
#include <QImage>
#include <QTest>
#include <cmath>
#include <numbers>

#include "engine/LevelMeter.h"
#include "engine/Scope.h"
#include "engine/VisualRing.h"

namespace {

constexpr int kRate = 8000;

// Appends `seconds` of a 400 Hz sine: `left` and `right` are the amplitudes.
qint32 writeTone(engine::VisualRing& ring, double seconds, float left, float right) {
    const int frames = int(seconds * kRate);
    std::vector<float> s(std::size_t(frames) * 2);
    const std::int64_t start = ring.written();
    for (int i = 0; i < frames; ++i) {
        const float v = float(std::sin(2 * std::numbers::pi * 400.0 * double(start + i) / kRate));
        s[2 * std::size_t(i)] = left * v;
        s[2 * std::size_t(i) + 1] = right * v;
    }
    ring.write(s.data(), std::size_t(frames), 2);
    return engine::VisualRing::valueOf(ring.written());
}

// Rows of the picture holding any trace colour.
int tracedRows(QWidget& w) {
    const QImage image = w.grab().toImage();
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool traced = false;
        for (int x = 0; x < image.width() && !traced; ++x)
            traced = image.pixelColor(x, y) == QColor(0, 255, 0);
        rows += traced;
    }
    return rows;
}

}  // namespace

class TestDisplays : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        ring = std::make_unique<engine::VisualRing>();
        ring->setSampleRate(kRate);
    }
    void meterShowsItsOwnChannel_data();
    void meterShowsItsOwnChannel();
    void meterRisesAtOnceFallsSlowlyAndComesToRest();
    void meterClearBlanksAtOnce();
    void scopeDrawsTheWaveGreenOnBlack();
    void scopeComesToRestWhenFedNothing();
    void nullRingShowsRest();
    void valuesNameFramesAcrossTheWrap();

  private:
    std::unique_ptr<engine::VisualRing> ring;
};

void TestDisplays::meterShowsItsOwnChannel_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("right");
    QTest::addColumn<bool>("lit");
    QTest::newRow("left of a left tone") << 0 << 1.0f << 0.0f << true;
    QTest::newRow("right of a left tone") << 1 << 1.0f << 0.0f << false;
    QTest::newRow("right of a right tone") << 1 << 0.0f << 1.0f << true;
}

void TestDisplays::meterShowsItsOwnChannel() {
    QFETCH(int, channel);
    QFETCH(float, left);
    QFETCH(float, right);
    QFETCH(bool, lit);
    engine::LevelMeter meter(ring.get(), channel);
    meter.resize(7, 72);
    meter.Feed(writeTone(*ring, 0.1, left, right));
    QCOMPARE(meter.level() > 0.9, lit);
    QCOMPARE(meter.level() == 0.0, !lit);
    QCOMPARE(tracedRows(meter) > 60, lit);
}

void TestDisplays::meterRisesAtOnceFallsSlowlyAndComesToRest() {
    engine::LevelMeter meter(ring.get(), 0);
    meter.Feed(writeTone(*ring, 0.1, 0.01f, 0.01f));  // -40 dB
    const double quiet = meter.level();
    meter.Feed(writeTone(*ring, 0.02, 1.0f, 1.0f));
    QCOMPARE(meter.level(), 1.0);
    meter.Feed(writeTone(*ring, 0.02, 0.0f, 0.0f));  // silence: the level falls, not drops
    QVERIFY(meter.level() > 0.9);
    QTRY_COMPARE_WITH_TIMEOUT(meter.level(), 0.0, 2000);  // no more Feed: it falls by itself
    QVERIFY(quiet > 0.0 && quiet < 0.5);
}

void TestDisplays::meterClearBlanksAtOnce() {
    engine::LevelMeter meter(ring.get(), 0);
    meter.resize(7, 72);
    meter.Feed(writeTone(*ring, 0.1, 1.0f, 1.0f));
    QVERIFY(tracedRows(meter) > 60);
    meter.Clear();
    QCOMPARE(meter.level(), 0.0);
    QCOMPARE(tracedRows(meter), 0);
}

void TestDisplays::scopeDrawsTheWaveGreenOnBlack() {
    engine::Scope scope(ring.get());
    scope.resize(154, 37);
    QCOMPARE(tracedRows(scope), 1);  // at rest: a flat line
    scope.Feed(writeTone(*ring, 0.1, 1.0f, 1.0f));
    QVERIFY(tracedRows(scope) > 30);  // a full-scale wave spans the height
    const QImage image = scope.grab().toImage();
    QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 0));
    scope.Clear();
    QCOMPARE(tracedRows(scope), 1);
}

void TestDisplays::scopeComesToRestWhenFedNothing() {
    engine::Scope scope(ring.get());
    scope.resize(154, 37);
    scope.Feed(writeTone(*ring, 0.1, 1.0f, 1.0f));
    QVERIFY(!scope.atRest());
    QTRY_VERIFY_WITH_TIMEOUT(scope.atRest(), 1000);
    QCOMPARE(tracedRows(scope), 1);
}

void TestDisplays::nullRingShowsRest() {
    engine::Scope scope(nullptr);
    engine::LevelMeter meter(nullptr, 1);
    scope.resize(154, 37);
    scope.Feed(12345);
    meter.Feed(12345);
    QVERIFY(scope.atRest());
    QCOMPARE(meter.level(), 0.0);
    QCOMPARE(tracedRows(scope), 1);
}

// A value is 32 bits of a 64-bit frame count: it still names the right frame
// once the count has passed 2^31 and 2^32.
void TestDisplays::valuesNameFramesAcrossTheWrap() {
    engine::VisualRing small(16);
    std::vector<float> one{0.0f, 0.0f};
    for (std::int64_t frame :
         {std::int64_t(5), (std::int64_t(1) << 31) + 3, (std::int64_t(1) << 32) + 7}) {
        QCOMPARE(engine::VisualRing::valueOf(frame) == qint32(frame),
                 frame < (std::int64_t(1) << 31));
        Q_UNUSED(one);
    }
    small.write(std::vector<float>(2 * 10, 0.25f).data(), 10, 2);
    QCOMPARE(small.frameOf(engine::VisualRing::valueOf(7)), std::int64_t(7));
    float out[4];
    small.read(10, 1, out, 4);
    QCOMPARE(out[3], 0.25f);
    small.read(12, 0, out, 4);  // not yet written: silence
    QCOMPARE(out[3], 0.0f);
}

QTEST_MAIN(TestDisplays)
#include "tst_displays.moc"
