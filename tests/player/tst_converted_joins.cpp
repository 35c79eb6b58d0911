// SPDX-License-Identifier: GPL-3.0-or-later
// A track of another rate or mode follows on the same output, converted: on
// SDL's disk driver, the first track is what its decoder gave, sample for
// sample, and the next one is what libsoxr's high-quality recipe makes
// of it offline, each frame where it belongs.
#include <soxr.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>

#include "FakeTrack.h"
#include "PlayerRig.h"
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
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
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
    void aSeekInAConvertedTrackLandsWhereAsked();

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

// A converted track answers a seek as a native one does: what was queued
// fades out, and it is heard from the frame asked, in order, to its end.
// "index" at 16 kHz on an 8 kHz stream: each frame heard reads the frame of
// the file it stands for, two apart, the ramp's ends aside (its jump back at
// the modulus rings through the resampler's filter).
void TestConvertedJoins::aSeekInAConvertedTrackLandsWhereAsked() {
    rig::Rig rig(2.0);
    QObject::connect(rig.player.get(), &engine::PlayerInterface::TrackAdvanced, rig.player.get(),
                     [&] { rig.player->NextTrackFile({}); });
    rig.play("index:0.5");
    rig.player->NextTrackFile("index:3@16000");
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackAdvanced:index:3@16000"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("LengthKnown:3"), 5000);  // a seek needs it
    // Well into it, and clear of the start's and the modulus' ringing.
    QTRY_VERIFY_WITH_TIMEOUT(rig.capture->frames() > std::size_t(fake::kRate / 2 + 2000), 5000);
    const std::size_t asked = rig.capture->frames();
    rig.player->SeekExactly(2'100'000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.contains("TrackEnded"), 10000);
    QVERIFY(rig.log.indexOf("PositionTick:2") > rig.log.indexOf("TrackAdvanced:index:3@16000"));

    const auto s = rig.capture->samples();
    const std::size_t total = s.size() / 2;
    auto frameAt = [&](std::size_t i) { return rig::frameAt(s, i); };
    // Near the ramp's jump back, or too faint to read, a frame says nothing.
    auto readable = [&](std::size_t i) {
        const int f = frameAt(i);
        return s[2 * i + 1] > 0.02f * fake::kIndexRight && f > 400 && f < fake::kModulus - 400;
    };
    auto steps = [&](std::size_t i) {  // two file frames from the frame before
        return readable(i) && readable(i - 1) && frameAt(i) - frameAt(i - 1) == 2;
    };
    // Where the seek cut in: the first readable frame after the ask that does
    // not run on from the readable one before it.
    std::size_t cut = asked, before = asked;
    while (!readable(before)) --before;
    for (cut = before + 1; cut < total; ++cut) {
        if (!readable(cut)) continue;
        if (frameAt(cut) - frameAt(before) != 2 * int(cut - before)) break;
        before = cut;
    }
    QVERIFY2(cut < total, "no jump after the seek");
    QVERIFY2(cut - asked <= std::size_t(fake::kRate / 10),
             qPrintable(QString::number(cut - asked)));
    // Past the resampler's new start, the file frame it stands for: the
    // frames since the cut, two each, from frame 33600 (2.1 s).
    const std::size_t settled = cut + 64;
    const int landed = frameAt(settled) - 2 * 64;
    QVERIFY2(std::abs(landed - 33600 % fake::kModulus) <= 4,
             qPrintable(QString("landed at %1").arg(landed)));
    // From there on, every readable frame two on from the one before, to the
    // file's end 0.9 s later.
    for (std::size_t i = settled + 1; i < total; ++i)
        if (readable(i) && readable(i - 1))
            QVERIFY2(steps(i),
                     qPrintable(
                         QString("at %1: %2 after %3").arg(i).arg(frameAt(i)).arg(frameAt(i - 1))));
    QVERIFY2(std::abs(std::int64_t(total - cut) - fake::kRate * 9 / 10) <= 16,
             qPrintable(QString("%1 frames after the cut").arg(total - cut)));
}

QTEST_GUILESS_MAIN(TestConvertedJoins)
#include "tst_converted_joins.moc"
