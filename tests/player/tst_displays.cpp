// SPDX-License-Identifier: GPL-3.0-or-later
// The scope and the level meters, fed from a ring of known sound.
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <cmath>
#include <numbers>

#include "engine/displays/LevelMeter.h"
#include "engine/displays/Scope.h"
#include "engine/displays/VisualRing.h"
#include "playback/XDirectPut.h"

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

// Counts the paints a widget is asked for.
struct PaintLog : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace

Q_DECLARE_METATYPE(playback::XDirectPut::Format)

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
    void meterCatchesAPeakJustAfterTheFrameBefore();
    void meterFallsByTimeNotByFeeds_data();
    void meterFallsByTimeNotByFeeds();
    void meterClearBlanksAtOnce();
    void scopeDrawsTheWaveGreenOnBlack();
    void scopeComesToRestWhenFedSilence();
    void scopeRepaintsOnlyWhenTheTraceMoves();
    void nullRingShowsRest();
    void ringReadsTheFramesAValueNames();
    void ringHoldsMonoAsTwoEqualChannels();
    void serverPixelLayouts_data();
    void serverPixelLayouts();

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
    QCOMPARE(tracedRows(meter) > 40, lit);
}

void TestDisplays::meterRisesAtOnceFallsSlowlyAndComesToRest() {
    engine::LevelMeter meter(ring.get(), 0);
    meter.Feed(writeTone(*ring, 0.1, 0.01f, 0.01f));  // -40 dB
    const double quiet = meter.level();
    meter.Feed(writeTone(*ring, 0.02, 1.0f, 1.0f));
    QCOMPARE(meter.level(), 1.0);
    meter.Feed(writeTone(*ring, 0.02, 0.0f, 0.0f));  // silence: the level falls, not drops
    QVERIFY(meter.level() > 0.9);
    QVERIFY(quiet > 0.0 && quiet < 0.5);
}

// A drum hit of 5 ms, just after one frame and 45 ms before the next, lights
// the meter at the next: frames come 20 a second, and none lets a peak pass.
void TestDisplays::meterCatchesAPeakJustAfterTheFrameBefore() {
    engine::LevelMeter meter(ring.get(), 0);
    meter.Feed(writeTone(*ring, 0.1, 0.0f, 0.0f));
    QCOMPARE(meter.level(), 0.0);
    writeTone(*ring, 0.005, 1.0f, 1.0f);
    meter.Feed(writeTone(*ring, 0.045, 0.0f, 0.0f));
    QVERIFY2(meter.level() > 0.9, qPrintable(QString::number(meter.level())));
}

// The fall goes by the time between feeds, not their count: fed silence at
// the player's pace or at twice it, it comes to rest in the same time.
void TestDisplays::meterFallsByTimeNotByFeeds_data() {
    QTest::addColumn<int>("paceMs");
    QTest::newRow("20 a second") << 50;
    QTest::newRow("40 a second") << 25;
}

void TestDisplays::meterFallsByTimeNotByFeeds() {
    QFETCH(int, paceMs);
    engine::LevelMeter meter(ring.get(), 0);
    meter.Feed(writeTone(*ring, 0.1, 1.0f, 1.0f));
    QCOMPARE(meter.level(), 1.0);
    const qint32 silence = writeTone(*ring, 0.1, 0.0f, 0.0f);
    QElapsedTimer fall;
    fall.start();
    while (meter.level() > 0.0 && fall.elapsed() < 3000) {
        QTest::qWait(paceMs);
        meter.Feed(silence);
    }
    // Full height at 1.5 a second: 0.67 s, give or take a feed.
    QVERIFY2(fall.elapsed() >= 600 && fall.elapsed() <= 900,
             qPrintable(QString::number(fall.elapsed())));
}

void TestDisplays::meterClearBlanksAtOnce() {
    engine::LevelMeter meter(ring.get(), 0);
    meter.resize(7, 72);
    meter.Feed(writeTone(*ring, 0.1, 1.0f, 1.0f));
    QVERIFY(tracedRows(meter) > 40);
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

void TestDisplays::scopeComesToRestWhenFedSilence() {
    engine::Scope scope(ring.get());
    scope.resize(154, 37);
    scope.Feed(writeTone(*ring, 0.1, 1.0f, 1.0f));
    QVERIFY(!scope.atRest());
    // Frames not yet written read as silence too: the player's feeds after the sound.
    scope.Feed(engine::VisualRing::valueOf(ring->written() + kRate));
    QVERIFY(scope.atRest());
    QCOMPARE(tracedRows(scope), 1);
}

void TestDisplays::scopeRepaintsOnlyWhenTheTraceMoves() {
    engine::Scope scope(ring.get());
    scope.resize(154, 37);
    PaintLog log;
    scope.installEventFilter(&log);
    scope.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scope));
    QTRY_VERIFY(log.paints > 0);
    log.paints = 0;
    // Silence draws the line at rest: nothing to paint.
    const std::size_t window = kRate / 50;
    std::vector<float> silence(2 * window, 0.0f);
    ring->write(silence.data(), window, 2);
    scope.Feed(engine::VisualRing::valueOf(ring->written()));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(log.paints, 0);
    scope.Feed(writeTone(*ring, 0.02, 1.0f, 1.0f));
    QTRY_VERIFY(log.paints > 0);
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

// A value names the frame that the displays read up to; what the ring no
// longer holds, or does not hold yet, reads as silence.
void TestDisplays::ringReadsTheFramesAValueNames() {
    engine::VisualRing small(16);
    std::vector<float> ramp;
    for (int f = 0; f < 40; ++f) ramp.insert(ramp.end(), {float(f), -float(f)});
    small.write(ramp.data(), 40, 2);
    QCOMPARE(small.frameOf(engine::VisualRing::valueOf(37)), std::int64_t(37));
    float out[4];
    small.read(37, 1, out, 4);
    QCOMPARE(std::vector<float>(out, out + 4), (std::vector<float>{-33, -34, -35, -36}));
    small.read(42, 0, out, 4);  // two not yet written
    QCOMPARE(std::vector<float>(out, out + 4), (std::vector<float>{38, 39, 0, 0}));
    small.read(24, 0, out, 4);  // 20 .. 23 are gone: the ring holds 24 .. 39
    QCOMPARE(std::vector<float>(out, out + 4), (std::vector<float>{0, 0, 0, 0}));
    small.read(34, 0, out,
               4);  // across the ring's end: 30, 31 at its last places, 32, 33 at its first
    QCOMPARE(std::vector<float>(out, out + 4), (std::vector<float>{30, 31, 32, 33}));
    small.read(26, 1, out, 4);  // half gone
    QCOMPARE(std::vector<float>(out, out + 4), (std::vector<float>{0, 0, -24, -25}));
}

void TestDisplays::ringHoldsMonoAsTwoEqualChannels() {
    engine::VisualRing small(4);
    const float mono[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    small.write(mono, 3, 1);
    small.write(mono + 3, 3, 1);  // wraps
    float l[4], r[4];
    small.read(6, 0, l, 4);
    small.read(6, 1, r, 4);
    QCOMPARE(std::vector<float>(l, l + 4), (std::vector<float>{0.3f, 0.4f, 0.5f, 0.6f}));
    QCOMPARE(std::vector<float>(r, r + 4), (std::vector<float>{0.3f, 0.4f, 0.5f, 0.6f}));
}

// The conversion of the displays' pixels to the layouts an X server may ask:
// orange (ff 80 00) and a dark blue (00 00 40).
void TestDisplays::serverPixelLayouts_data() {
    using F = playback::XDirectPut::Format;
    QTest::addColumn<F>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("native");
    QTest::newRow("24 deep, 32 bits, LSB first")
        << F{32, 32, 0xff0000, 0xff00, 0xff, 0, false}
        << QByteArray("\x00\x80\xff\x00\x40\x00\x00\x00", 8) << true;
    QTest::newRow("the same MSB first")
        << F{32, 32, 0xff0000, 0xff00, 0xff, 0, true}
        << QByteArray("\x00\xff\x80\x00\x00\x00\x00\x40", 8) << false;
    QTest::newRow("32 deep BGR: the alpha bits set")
        << F{32, 32, 0xff, 0xff00, 0xff0000, 0xff000000, false}
        << QByteArray("\xff\x80\x00\xff\x00\x00\x40\xff", 8) << false;
    QTest::newRow("16 bits 565 MSB first")
        << F{16, 32, 0xf800, 0x07e0, 0x001f, 0, true} << QByteArray("\xfc\x00\x00\x08", 4) << false;
    QTest::newRow("16 bits 565 LSB first") << F{16, 32, 0xf800, 0x07e0, 0x001f, 0, false}
                                           << QByteArray("\x00\xfc\x08\x00", 4) << false;
    QTest::newRow("24 bits packed") << F{24, 32, 0xff0000, 0xff00, 0xff, 0, false}
                                    << QByteArray("\x00\x80\xff\x40\x00\x00", 6) << false;
    QTest::newRow("30 deep, 10 bits a colour")
        << F{32, 32, 0x3ff00000, 0xffc00, 0x3ff, 0, false}
        << QByteArray("\x00\x08\xf8\x3f\x01\x01\x00\x00", 8) << false;
}

void TestDisplays::serverPixelLayouts() {
    QFETCH(playback::XDirectPut::Format, format);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, native);
    const std::uint32_t pixels[] = {0xffff8000, 0xff000040};
    std::uint8_t out[8] = {};
    const std::size_t n = format.convert(pixels, 2, out);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), qsizetype(n)), bytes);
    QCOMPARE(format.native(), native);
}

QTEST_MAIN(TestDisplays)
#include "tst_displays.moc"
