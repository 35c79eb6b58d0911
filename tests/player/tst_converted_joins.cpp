// SPDX-License-Identifier: GPL-3.0-or-later
// A track of another rate or mode follows on the same output, converted: on
// SDL's disk driver, the first track is what its decoder gave, sample for
// sample, and the next one is what libsoxr's very-high-quality recipe makes
// of it offline, each frame where it belongs.
#include <soxr.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>

#include "FakeTrack.h"
#include "SoundFiles.h"
#include "engine/Player.h"
#include "engine/output/SdlAudioOutput.h"

namespace {

constexpr double kSeconds = 0.3;

// What the fake "tone" decodes: 440 Hz at half scale on every channel.
std::vector<float> tone(int rate, int channels) {
    const auto frames = std::size_t(kSeconds * rate);
    std::vector<float> out;
    for (std::size_t f = 0; f < frames; ++f) {
        const float v = 0.5f * float(std::sin(2 * std::numbers::pi * 440.0 * double(f) / rate));
        for (int c = 0; c < channels; ++c) out.push_back(v);
    }
    return out;
}

// The tone at `rate` in `channels`, as the stream's format makes it: its
// channels mapped, then converted in one piece.
std::vector<float> offline(int rate, int toRate, int toChannels) {
    std::vector<float> in = tone(rate, toChannels);  // every channel alike: mapping keeps it
    const std::size_t frames = in.size() / std::size_t(toChannels);
    std::vector<float> out(std::size_t(double(frames) * toRate / rate + 64) * toChannels);
    std::size_t made = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_error_t error =
        soxr_oneshot(rate, toRate, unsigned(toChannels), in.data(), frames, nullptr, out.data(),
                     out.size() / toChannels, &made, &io, &quality, nullptr);
    if (error) return {};
    out.resize(made * std::size_t(toChannels));
    return out;
}

}  // namespace

class TestConvertedJoins : public QObject {
    Q_OBJECT
  private slots:
    void init() { QVERIFY(dir.isValid()); }
    void theJoinIsTheOfflineConversion_data();
    void theJoinIsTheOfflineConversion();

  private:
    QTemporaryDir dir;
};

void TestConvertedJoins::theJoinIsTheOfflineConversion_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("nextRate");
    QTest::addColumn<int>("nextChannels");
    QTest::newRow("44.1 to 48") << 44100 << 2 << 48000 << 2;
    QTest::newRow("48 to 44.1") << 48000 << 2 << 44100 << 2;
    QTest::newRow("22.05 to 44.1") << 22050 << 2 << 44100 << 2;
    QTest::newRow("32 to 48") << 32000 << 2 << 48000 << 2;
    QTest::newRow("mono 22.05 to stereo 48") << 22050 << 1 << 48000 << 2;
    QTest::newRow("stereo 44.1 to mono 22.05") << 44100 << 2 << 22050 << 1;
}

void TestConvertedJoins::theJoinIsTheOfflineConversion() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, nextRate);
    QFETCH(int, nextChannels);
    const QString file = dir.filePath(QString("%1-%2.raw").arg(rate).arg(nextRate));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", file.toLocal8Bit());
    // The device's buffer (the power of two over 20 ms) at about real time.
    const int bufferFrames = rate > 25600 ? 1024 : 512;
    qputenv("SDL_DISKAUDIODELAY", QByteArray::number(bufferFrames * 1000 / rate));
    auto path = [](int r, int c) {
        return QString("tone:%1@%2%3").arg(kSeconds).arg(r).arg(c == 1 ? "m" : "");
    };
    fake::Source source;
    engine::Player player(std::make_unique<engine::SdlAudioOutput>(), source.source());
    QSignalSpy ended(&player, &engine::PlayerInterface::TrackEnded);
    // As the window does once the next track is heard: nothing follows it.
    QObject::connect(&player, &engine::PlayerInterface::TrackAdvanced, &player,
                     [&] { player.NextTrackFile({}); });
    player.TrackFile(path(rate, channels));
    player.NextTrackFile(path(nextRate, nextChannels));
    player.Play();
    QVERIFY(ended.wait(5000));

    const std::vector<float> first = tone(rate, channels);
    const std::vector<float> second = offline(nextRate, rate, channels);
    QVERIFY(!second.empty());
    const auto ch = std::size_t(channels);
    const std::size_t firstFrames = first.size() / ch, secondFrames = second.size() / ch;
    // The device may still be writing its last buffer: the file holds both
    // tracks from their first sound on.
    auto complete = [&] {
        const std::vector<float> s = readFloats(file);
        const auto sound = std::ranges::find_if(s, [](float v) { return v != 0.0f; });
        return sound != s.end() &&
               std::size_t(s.end() - sound) / ch + 1 >= firstFrames + secondFrames;
    };
    QTRY_VERIFY(complete());
    const std::vector<float> heard = readFloats(file);
    const std::size_t fade = std::size_t(rate) * 5 / 1000;
    // Where the first track begins: past its fade-in, sample for sample.
    std::size_t at = 0;
    auto firstFrom = [&](std::size_t o) {
        if (heard.size() < (o + firstFrames) * ch) return false;
        return std::equal(first.begin() + std::ptrdiff_t(2 * fade * ch), first.end(),
                          heard.begin() + std::ptrdiff_t((o + 2 * fade) * ch));
    };
    while (at < 8192 && !firstFrom(at)) ++at;

    QVERIFY2(at < 8192, "the first track is not heard as it was decoded");
    // Then the next one, converted, up to its last fade; silence after it.
    const std::size_t from = (at + firstFrames) * ch;
    QVERIFY2(
        heard.size() >= from + second.size(),
        qPrintable(
            QString("%1 frames heard of %2").arg(heard.size() / ch).arg(from / ch + secondFrames)));
    double worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < (secondFrames - fade) * ch; ++i) {
        const double d = std::fabs(double(heard[from + i]) - second[i]);
        if (d > worst) worst = d, worstAt = i / ch;
    }
    QVERIFY2(worst < 1e-5,
             qPrintable(
                 QString("off by %1 at frame %2 of %3").arg(worst).arg(worstAt).arg(secondFrames)));
    std::size_t more = 0;
    for (std::size_t i = from + second.size(); i < heard.size(); i += ch)
        if (heard[i] != 0.0f) more = (i - from - second.size()) / ch + 1;
    QVERIFY2(more == 0, qPrintable(QString("%1 frames more").arg(more)));
    // As long as the two tracks last, to a frame.
    const double expected = kSeconds * rate * 2;
    QVERIFY2(std::fabs(double(firstFrames + secondFrames) - expected) <= 1,
             qPrintable(QString::number(firstFrames + secondFrames)));
}

QTEST_GUILESS_MAIN(TestConvertedJoins)
#include "tst_converted_joins.moc"
