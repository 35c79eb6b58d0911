// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL output through SDL's disk driver, which writes exactly what the
// device is handed.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstring>

#include "FormatChanges.h"
#include "SoundFiles.h"
#include "StderrCapture.h"
#include "engine/output/SdlAudioOutput.h"

namespace {

using engine::AudioFormat;
using formats::kEveryChange;

}  // namespace

class TestSdlOutput : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        QVERIFY(dir.isValid());
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", dir.filePath("out.raw").toLocal8Bit());
        qputenv("SDL_DISKAUDIODELAY", "2");
    }
    void diskDriverGetsExactlyWhatWasPlayed();
    void everyFormatChangePlays_data();
    void everyFormatChangePlays();
    void missingDriverIsNamedAndTheNextOpenTriesAgain();
    void sdlLeavesTheProgramsSignalsAlone();

  private:
    QTemporaryDir dir;
};

void TestSdlOutput::diskDriverGetsExactlyWhatWasPlayed() {
    std::vector<float> sent;
    for (int i = 1; i <= 3000; ++i)
        sent.insert(sent.end(), {float(i) / 3000.0f, -float(i) / 3000.0f});
    {
        engine::SdlAudioOutput output;
        output.Open({8000, 2});
        std::size_t done = 0;
        // Hand it over as a player does: as much as there is room for.
        QTRY_VERIFY((done += output.Play(sent.data() + 2 * done, sent.size() / 2 - done)) ==
                    sent.size() / 2);
        QTRY_COMPARE(output.Delay(), std::int64_t(0));
    }
    // Where the queue ran dry the device was given silence; the rest is what
    // was played, every sample in order (none of them is zero).
    auto written = readFloats(dir.filePath("out.raw"));
    std::erase(written, 0.0f);
    QCOMPARE(written, sent);
}

// A new format reopens the device, whose callback may ask at once: it must
// find the queue made for the new format, whether the last track ran out
// first (a join) or was still playing (a click).
void TestSdlOutput::everyFormatChangePlays_data() {
    QTest::addColumn<bool>("toTheEnd");
    QTest::newRow("at a join") << true;
    QTest::newRow("on a click") << false;
}

void TestSdlOutput::everyFormatChangePlays() {
    QFETCH(bool, toTheEnd);
    qputenv("SDL_DISKAUDIODELAY", "0");  // as fast as it takes
    engine::SdlAudioOutput output;
    for (const AudioFormat& f : kEveryChange) {
        output.Open(f);
        // 50 ms, every sample nonzero.
        const std::vector<float> track(std::size_t(f.sampleRate / 20 * f.channels), 0.25f);
        const std::size_t frames = track.size() / std::size_t(f.channels);
        const std::int64_t before = output.handedFrames();
        std::size_t done = 0;
        QTRY_VERIFY((done += output.Play(track.data() + done * std::size_t(f.channels),
                                         frames - done)) == frames ||
                    !toTheEnd);
        if (toTheEnd) {
            QTRY_COMPARE(output.Delay(), std::int64_t(0));
            QCOMPARE(output.handedFrames() - before, std::int64_t(frames));
            // The device was opened in the track's own format, which the
            // disk driver writes as it is: the whole track, in its channels.
            QTRY_VERIFY(std::ranges::count(readFloats(dir.filePath("out.raw")), 0.25f) >=
                        std::ptrdiff_t(track.size()));
        }
    }
}

void TestSdlOutput::missingDriverIsNamedAndTheNextOpenTriesAgain() {
    engine::SdlAudioOutput output;
    qputenv("SDL_AUDIODRIVER", "nosuchdriver");
    try {
        output.Open({44100, 2});
        QFAIL("opened a device through a driver that does not exist");
    } catch (const engine::OutputError& e) {
        QVERIFY2(QString(e.what()).contains("SDL audio driver 'nosuchdriver'"), e.what());
    }
    qputenv("SDL_AUDIODRIVER", "disk");
    output.Open({44100, 2});
    const float frame[2] = {0.25f, 0.25f};
    QCOMPARE(output.Play(frame, 1), std::size_t(1));
}

// SIGTERM and SIGINT must still end the program while a device is open.
void TestSdlOutput::sdlLeavesTheProgramsSignalsAlone() {
    struct sigaction before[2]{}, after[2]{};
    sigaction(SIGTERM, nullptr, &before[0]);
    sigaction(SIGINT, nullptr, &before[1]);
    engine::SdlAudioOutput output;
    output.Open({44100, 2});
    sigaction(SIGTERM, nullptr, &after[0]);
    sigaction(SIGINT, nullptr, &after[1]);
    QVERIFY(after[0].sa_handler == before[0].sa_handler);
    QVERIFY(after[1].sa_handler == before[1].sa_handler);
}

QTEST_GUILESS_MAIN(TestSdlOutput)
#include "tst_sdl_output.moc"
