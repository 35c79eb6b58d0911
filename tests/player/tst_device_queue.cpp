// SPDX-License-Identifier: GPL-3.0-or-later
// The player on SDL's disk driver, whose queue runs deeper than a fade: a
// change must still be heard at once, fade without a click, and lose or
// repeat no frame.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>

#include "FakeTrack.h"
#include "SoundFiles.h"
#include "engine/Player.h"
#include "engine/output/SdlAudioOutput.h"

using fake::kRate;

namespace {

constexpr std::size_t kFrameBytes = 2 * sizeof(float);

// A player on the disk driver at about real time, with what it wrote.
struct Rig {
    explicit Rig(const QString& file) : path(file) {
        player = std::make_unique<engine::Player>(std::make_unique<engine::SdlAudioOutput>(),
                                                  source.source());
    }
    std::size_t frames() const { return std::size_t(QFile(path).size()) / kFrameBytes; }
    std::vector<float> samples() const { return readFloats(path); }
    bool silentSince(std::size_t frame, std::size_t atLeast) const {
        const auto s = samples();
        if (s.size() / 2 < frame + atLeast) return false;
        return std::all_of(s.end() - std::ptrdiff_t(2 * atLeast), s.end(),
                           [](float v) { return v == 0.0f; });
    }

    QString path;
    fake::Source source;
    std::unique_ptr<engine::Player> player;
};

}  // namespace

class TestDeviceQueue : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        QVERIFY(dir.isValid());
        QFile::remove(dir.filePath("heard.raw"));
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", dir.filePath("heard.raw").toLocal8Bit());
        qputenv("SDL_DISKAUDIODELAY", "32");  // one 256-frame buffer at 8 kHz: real time
    }
    void changesAreHeardAtOnceWithoutAClick_data();
    void changesAreHeardAtOnceWithoutAClick();
    void pauseResumesAtTheSameSample();
    void aNextFileNamedAnewReplacesTheOneQueued();

  private:
    QTemporaryDir dir;
};

void TestDeviceQueue::changesAreHeardAtOnceWithoutAClick_data() {
    QTest::addColumn<QString>("action");
    for (const char* a : {"stop", "pause", "seek", "volume", "new track"})
        QTest::newRow(a) << QString(a);
}

// On a constant signal, where the sound first departs from it is where the
// change was heard.
void TestDeviceQueue::changesAreHeardAtOnceWithoutAClick() {
    QFETCH(QString, action);
    Rig rig(dir.filePath("heard.raw"));
    rig.player->TrackFile("dc:1.5");
    rig.player->Play();
    QTRY_VERIFY(rig.frames() > kRate / 2);
    const std::size_t actedAt = rig.frames();  // the device has had no more than this
    qint32 second = 1;
    if (action == "stop") rig.player->Stop();
    if (action == "pause") rig.player->Pause();
    if (action == "seek") rig.player->Seek(second);
    if (action == "volume") rig.player->SetVolume(50);
    if (action == "new track") rig.player->TrackFile("dc:0.5"), rig.player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(rig.silentSince(actedAt + kRate, kRate / 4), 5000);

    auto s = rig.samples();
    std::size_t changed = actedAt;
    while (changed < s.size() / 2 && std::fabs(s[2 * changed] - 0.5f) < 1e-4f) ++changed;
    // The disk driver's file buffer, a device buffer and the fade: well under
    // the queue's depth.
    QVERIFY2(changed - actedAt < std::size_t(kRate * 0.12),
             qPrintable(QString::number(changed - actedAt)));
    s.insert(s.begin(), {0.0f, 0.0f});
    float largest = 0;
    for (std::size_t i = 2; i < s.size(); ++i)
        largest = std::max(largest, std::fabs(s[i] - s[i - 2]));
    const float fadeStep = 0.5f / (kRate * 0.003f);  // a fade of no less than 3 ms
    QVERIFY2(largest <= fadeStep, qPrintable(QString::number(largest)));
}

void TestDeviceQueue::pauseResumesAtTheSameSample() {
    Rig rig(dir.filePath("heard.raw"));
    rig.player->TrackFile("index:1.5");
    rig.player->Play();
    QTRY_VERIFY(rig.frames() > kRate / 2);
    rig.player->Pause();
    const std::size_t pausedAt = rig.frames();
    QTRY_VERIFY(rig.silentSince(pausedAt, kRate / 10));
    rig.player->Pause();
    QTRY_VERIFY_WITH_TIMEOUT(rig.silentSince(pausedAt + kRate, kRate / 4), 5000);

    // Frames that sound, in order: each the one after the last, but for the
    // one a fade takes to silence.
    const auto s = rig.samples();
    int last = -1, heard = 0, skipped = 0;
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        const int frame = fake::frameOf(s[2 * i], s[2 * i + 1]);
        if (frame < 0) continue;
        ++heard;
        if (last >= 0 && frame != (last + 1) % fake::kModulus) {
            QVERIFY2(frame == (last + 2) % fake::kModulus,
                     qPrintable(QString("%1 after %2").arg(frame).arg(last)));
            ++skipped;
        }
        last = frame;
    }
    QVERIFY(skipped <= 1);
    QCOMPARE(heard + skipped, int(1.5 * kRate) - 1);  // the last is faded to nothing
}

// The next file is handed over in the track's last moments and then named
// anew (a shuffle toggled): the new one follows the track whole, and nothing
// of the one it replaced is heard.
void TestDeviceQueue::aNextFileNamedAnewReplacesTheOneQueued() {
    Rig rig(dir.filePath("heard.raw"));
    rig.player->TrackFile("index:1");
    rig.player->NextTrackFile("dc:0.5");
    rig.player->Play();
    // The queue runs 100 to 200 ms ahead of the device: the join is in it,
    // and still within reach of a cut.
    QTRY_VERIFY(rig.frames() > kRate - kRate / 6);
    QVERIFY(rig.frames() < kRate - kRate / 12);
    rig.player->NextTrackFile("tone:0.5");
    QTRY_VERIFY_WITH_TIMEOUT(rig.silentSince(kRate + kRate / 2, kRate / 4), 5000);

    const auto s = rig.samples();
    std::size_t at = 0;
    while (at < s.size() / 2 && fake::frameOf(s[2 * at], s[2 * at + 1]) < 0) ++at;
    // The first track's frames, each after the one before, to its last.
    for (int frame = fake::frameOf(s[2 * at], s[2 * at + 1]); frame < kRate - 1; ++at, ++frame)
        QCOMPARE(fake::frameOf(s[2 * at], s[2 * at + 1]), frame % fake::kModulus);
    ++at;
    // Then the tone, none of the constant half-scale of the file replaced
    // (the tone touches it at its peaks, never twice in a row).
    int dc = 0, tone = 0;
    for (std::size_t i = at + 1; i < s.size() / 2; ++i) {
        dc += s[2 * i] == 0.5f && s[2 * i - 2] == 0.5f;
        tone += std::fabs(s[2 * i]) > 0.01f && s[2 * i] != 0.5f;
    }
    QCOMPARE(dc, 0);
    QVERIFY2(tone > kRate / 3, qPrintable(QString::number(tone)));
}

QTEST_GUILESS_MAIN(TestDeviceQueue)
#include "tst_device_queue.moc"
