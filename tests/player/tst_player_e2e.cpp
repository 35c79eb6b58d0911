// SPDX-License-Identifier: GPL-3.0-or-later
// The whole engine on real files: libmpg123, TagLib and SDL's disk driver,
// which writes exactly what the device is handed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "SoundFiles.h"
#include "StderrCapture.h"
#include "engine/Player.h"
#include "engine/TrackSource.h"
#include "engine/decode/Decoder.h"
#include "engine/output/NullAudioOutput.h"
#include "engine/output/SdlAudioOutput.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 1.5;

// What was played, in order: runs of silent frames longer than a sweep or a
// tone holds (where the device ran ahead of its queue, before and after the
// sound) are left out.
std::vector<float> withoutSilences(const std::vector<float>& s) {
    std::vector<float> heard;
    for (std::size_t i = 0; i + 1 < s.size();) {
        std::size_t run = i;
        while (run + 1 < s.size() && s[run] == 0.0f && s[run + 1] == 0.0f) run += 2;
        if (run - i < 2 * 16)
            heard.insert(heard.end(), s.begin() + std::ptrdiff_t(i),
                         s.begin() + std::ptrdiff_t(std::max(run, i + 2)));
        i = std::max(run, i + 2);
    }
    return heard;
}

std::vector<float> decodeAll(const QString& path) {
    auto decoder = engine::openDecoder(path.toStdString());
    std::vector<float> out(std::size_t(decoder->lengthFrames()) * 2);
    std::size_t at = 0;
    while (std::size_t got = decoder->read(out.data() + at, (out.size() - at) / 2)) at += got * 2;
    out.resize(at);
    return out;
}

// The largest root-mean-square difference from `reference` over windows of
// `window` frames, from frame `from` to `to`.
double worstWindowError(const std::vector<float>& s, const std::vector<float>& reference,
                        std::size_t from, std::size_t to, std::size_t window = 441) {
    double worst = 0;
    for (std::size_t w = from; w + window <= to; w += window) {
        double sum = 0;
        for (std::size_t i = 2 * w; i < 2 * (w + window); ++i)
            sum += (double(s[i]) - reference[i]) * (double(s[i]) - reference[i]);
        worst = std::max(worst, std::sqrt(sum / double(2 * window)));
    }
    return worst;
}

// The largest difference of one sample from `reference`, from frame `from` to `to`.
float largestDifference(const std::vector<float>& s, const std::vector<float>& reference,
                        std::size_t from, std::size_t to) {
    float largest = 0;
    for (std::size_t i = 2 * from; i < 2 * to; ++i)
        largest = std::max(largest, std::fabs(s[i] - reference[i]));
    return largest;
}

// What SDL's disk driver writes into a named pipe, over every time it opens
// the device again (a file would start afresh each time).
class PipeRecorder {
  public:
    explicit PipeRecorder(const QString& path) : path_(path.toLocal8Bit()) {
        ok_ = mkfifo(path_.constData(), 0600) == 0;
        if (ok_) thread_ = std::thread([this] { record(); });
    }
    ~PipeRecorder() {
        if (!ok_) return;
        stop_ = true;
        // A writer of our own releases a reader waiting for one.
        const int fd = open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        thread_.join();
    }
    bool ok() const { return ok_; }
    std::vector<float> samples() const {
        std::scoped_lock lock(mutex_);
        std::vector<float> out(bytes_.size() / sizeof(float));
        std::memcpy(out.data(), bytes_.data(), out.size() * sizeof(float));
        return out;
    }

  private:
    void record() {
        char buffer[16384];
        while (!stop_) {
            const int fd = open(path_.constData(), O_RDONLY);
            if (fd < 0) return;
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                std::scoped_lock lock(mutex_);
                bytes_.append(buffer, n);
            }
            close(fd);
        }
    }

    QByteArray path_;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QByteArray bytes_;
    std::thread thread_;
};

// Holds back the whole decode that measures a stream whose format changes
// inside it, until released; the frame headers' walk goes through.
struct DecodeGate {
    std::mutex mutex;
    std::condition_variable released;
    bool held = true;  // under mutex
    std::atomic<int> decodesAsked{0}, decodesDone{0};
    void release() {
        {
            std::scoped_lock lock(mutex);
            held = false;
        }
        released.notify_all();
    }
};

class GatedDecoder : public engine::Decoder {
  public:
    GatedDecoder(std::unique_ptr<engine::Decoder> inner, DecodeGate& gate)
        : inner_(std::move(inner)), gate_(gate) {}
    engine::StreamFormat format() const override { return inner_->format(); }
    engine::StreamScan scanHeaders() override { return inner_->scanHeaders(); }
    engine::StreamScan scan() override {
        if (inner_->scanHeaders().exact) return inner_->scan();
        ++gate_.decodesAsked;
        {
            std::unique_lock lock(gate_.mutex);
            gate_.released.wait(lock, [this] { return !gate_.held || cancelled_; });
        }
        engine::StreamScan found = inner_->scan();
        ++gate_.decodesDone;
        return found;
    }
    void adopt(const engine::StreamScan& scan) override { inner_->adopt(scan); }
    void cancel() noexcept override {
        {
            std::scoped_lock lock(gate_.mutex);
            cancelled_ = true;
        }
        gate_.released.notify_all();
        inner_->cancel();
    }
    std::size_t read(float* out, std::size_t frames) override { return inner_->read(out, frames); }
    void seekFrame(std::int64_t frame) override { inner_->seekFrame(frame); }
    std::int64_t tellFrame() const override { return inner_->tellFrame(); }

  private:
    std::unique_ptr<engine::Decoder> inner_;
    DecodeGate& gate_;
    bool cancelled_ = false;  // under the gate's mutex
};

}  // namespace

class TestPlayerE2e : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init() { qputenv("SDL_DISKAUDIOFILE", dir.filePath("heard.raw").toLocal8Bit()); }
    void playsTheToneThroughTheDevice();
    void albumCutIntoTracksPlaysWithoutAGap_data();
    void albumCutIntoTracksPlaysWithoutAGap();
    void anotherRateFollowsWithoutAClick();
    void badFilesAreRefusedAndTheNextPlays_data();
    void badFilesAreRefusedAndTheNextPlays();
    void aFileCutShortWhilePlayingStopsWhereItEnds();
    void aSeekInALongFileWhoseRateChangesWaitsOnlyForItsHeaders();
    void commandsAtAJoinActOnTheTrackHeard_data();
    void commandsAtAJoinActOnTheTrackHeard();

  private:
    QTemporaryDir dir;
    QString tone;
};

void TestPlayerE2e::initTestCase() {
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIODELAY", "23");  // one 1024-frame buffer at 44.1 kHz: about real time
    tone = dir.filePath("tone.mp3");
    const QString wav = dir.filePath("tone.wav");
    if (!runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", QString::number(kSeconds),
                         "sine", "440", "vol", "0.5"}) ||
        !runTool("lame", {"--quiet", "-b", "128", wav, tone}))
        QSKIP("sox and lame make the fixture");
}

void TestPlayerE2e::playsTheToneThroughTheDevice() {
    engine::Player player;
    QSignalSpy length(&player, &engine::PlayerInterface::LengthKnown);
    QSignalSpy info(&player, &engine::PlayerInterface::StreamInfo);
    QSignalSpy tags(&player, &engine::PlayerInterface::TagTexts);
    QSignalSpy ticks(&player, &engine::PlayerInterface::PositionTick);
    player.TrackFile(tone);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty() && ticks.last().at(0).toInt() == 1, 5000);
    QCOMPARE(length.value(0).at(0).toInt(), 1);
    QCOMPARE(info.value(0).at(1).toInt(), kRate);
    QCOMPARE(info.value(0).at(2).toInt(), 2);
    QCOMPARE(tags.value(0).at(0).toString(), "tone");
    // Wait for the whole track to reach the device.
    QTRY_VERIFY_WITH_TIMEOUT(
        readFloats(dir.filePath("heard.raw")).size() > 2 * kSeconds * kRate + 4096, 5000);

    // Where the device ran ahead of the queue it was given silence: runs of
    // silent frames that a sine does not hold. The rest is what was played.
    const std::vector<float> heard = withoutSilences(readFloats(dir.filePath("heard.raw")));
    const double frames = double(heard.size()) / 2;
    QVERIFY2(std::fabs(frames - kSeconds * kRate) < 0.01 * kRate,
             qPrintable(QString::number(frames)));
    int crossings = 0;
    double energy = 0;
    for (std::size_t i = 2; i < heard.size(); i += 2) {
        crossings += (heard[i] >= 0) != (heard[i - 2] >= 0);
        energy += double(heard[i]) * heard[i];
    }
    const double hz = crossings / 2.0 / (frames / kRate);
    const double rms = std::sqrt(energy / frames);
    QVERIFY2(std::fabs(hz - 440) < 5, qPrintable(QString::number(hz)));
    QVERIFY2(std::fabs(rms - 0.5 / std::sqrt(2.0)) < 0.03, qPrintable(QString::number(rms)));
}

void TestPlayerE2e::badFilesAreRefusedAndTheNextPlays_data() {
    QTest::addColumn<QByteArray>("content");  // "-": no file at all
    QTest::newRow("no such file") << QByteArray("-");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not MPEG") << QByteArray("just some text, no frames in here\n").repeated(200);
    QByteArray noise(100000, '\0');
    quint32 x = 2463534242u;
    for (char& c : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x >> 24);
    }
    QTest::newRow("random bytes") << noise;
    // An ID3v2 tag of 1000 bytes (synchsafe size) and nothing after it.
    QTest::newRow("a bare tag") << QByteArray("ID3\x03\x00\x00\x00\x00\x07\x68", 10) +
                                       QByteArray(1000, '\0');
}

void TestPlayerE2e::badFilesAreRefusedAndTheNextPlays() {
    QFETCH(QByteArray, content);
    const QString bad = dir.filePath("bad.mp3");
    QFile::remove(bad);
    if (content != "-") {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    StderrCapture err;
    engine::Player player;
    QSignalSpy tags(&player, &engine::PlayerInterface::TagTexts);
    QSignalSpy info(&player, &engine::PlayerInterface::StreamInfo);
    QSignalSpy length(&player, &engine::PlayerInterface::LengthKnown);
    QSignalSpy refused(&player, &engine::PlayerInterface::TrackRefused);
    player.TrackFile(bad);
    player.Play();
    QTRY_COMPARE(refused.size(), 1);
    QCOMPARE(err.text().count('\n'), 1);
    QVERIFY(err.text().contains(bad));
    QCOMPARE(tags.at(0).at(0).toString(), "bad");  // named by the file, as untagged files are
    QCOMPARE(info.at(0), QVariantList({0, 0, 0}));
    QCOMPARE(length.at(0).at(0).toInt(), 0);
    player.TrackFile(tone);
    player.Play();
    QTRY_COMPARE(length.size(), 2);
    QCOMPARE(length.at(1).at(0).toInt(), 1);
    QCOMPARE(tags.size(), 2);
    QCOMPARE(tags.at(1).at(0).toString(), "tone");
    QCOMPARE(refused.size(), 1);
}

// The file loses its second half while it plays (a copy still being written, a
// drive gone): the sound stops there, the time stays where it stopped, and one
// line says why.
void TestPlayerE2e::aFileCutShortWhilePlayingStopsWhereItEnds() {
    const QString wav = dir.filePath("long.wav");
    const QString file = dir.filePath("long.mp3");
    QVERIFY(runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "20", "sine", "440"}));
    QVERIFY(runTool("lame", {"--quiet", "-b", "128", wav, file}));
    StderrCapture err;
    engine::Player player(std::make_unique<engine::NullAudioOutput>(10.0));
    QSignalSpy ticks(&player, &engine::PlayerInterface::PositionTick);
    QSignalSpy length(&player, &engine::PlayerInterface::LengthKnown);
    QSignalSpy refused(&player, &engine::PlayerInterface::TrackRefused);
    player.TrackFile(file);
    player.Play();
    QTRY_COMPARE(length.size(), 1);
    QCOMPARE(length.at(0).at(0).toInt(), 20);
    QVERIFY(QFile::resize(file, QFile(file).size() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(err.text().contains("ends before its last frame"), 5000);
    QCOMPARE(err.text().count('\n'), 1);
    QVERIFY(err.text().contains(file));
    QVERIFY(!ticks.wait(500));  // stopped: no time passes
    const int last = ticks.last().at(0).toInt();
    QVERIFY2(last >= 8 && last <= 11, qPrintable(QString::number(last)));  // half of 20 s
    QCOMPARE(refused.size(), 0);
}

// A sweep cut into three tracks, each encoded on its own (LAME writes its
// delay and padding in each file's tag), plays as the uncut sweep does.
void TestPlayerE2e::albumCutIntoTracksPlaysWithoutAGap_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QList<std::size_t>>("cuts");  // not on an MPEG frame's edge
    QTest::addColumn<bool>("volumeAtTheJoin");
    QTest::addColumn<QString>("modes");  // each track's: s stereo, m mono
    // What follows the next file is named once the engine asks, as the play
    // session does, not only once the next file is heard.
    QTest::addColumn<bool>("namedAhead");
    QTest::newRow("three tracks") << 20 << QList<std::size_t>{0, 300000, 600000, 20 * kRate}
                                  << false << "sss" << false;
    // The queue cut and handed over again while it holds the join, by volume
    // moves that keep the gain: the same frames must be heard.
    QTest::newRow("volume moves at the join")
        << 2 << QList<std::size_t>{0, 50000, 2 * kRate} << true << "ss" << false;
    // The sweep is the same on both channels: a mono track of it plays as
    // the stereo ones do, on the same output.
    QTest::newRow("stereo, mono, stereo")
        << 2 << QList<std::size_t>{0, 30000, 60000, 2 * kRate} << false << "sms" << false;
    // Handed over whole before its first frame is heard, when the window
    // names the file after it: its last fade waits for the name.
    QTest::newRow("a 0.1 s track between two")
        << 2 << QList<std::size_t>{0, kRate, kRate + kRate / 10, 2 * kRate} << false << "sss"
        << false;
    // Too short for the window to answer in time on a busy machine once it
    // is heard: the file after it is named ahead.
    QTest::newRow("one frame's worth between two")
        << 2 << QList<std::size_t>{0, kRate, kRate + 1152, 2 * kRate} << false << "sss" << true;
}

void TestPlayerE2e::albumCutIntoTracksPlaysWithoutAGap() {
    QFETCH(int, seconds);
    QFETCH(QList<std::size_t>, cuts);
    QFETCH(bool, volumeAtTheJoin);
    QFETCH(QString, modes);
    QFETCH(bool, namedAhead);
    const std::size_t kFrames = std::size_t(seconds) * kRate;
    const QString wav = dir.filePath("sweep.wav");
    const QString whole = dir.filePath("sweep.mp3");
    if (!runTool("sox", {"-n", "-r", "44100", "-c", "2", "-e", "float", wav, "synth",
                         QString::number(seconds), "sine", "100-3000", "gain", "-6"}) ||
        !runTool("lame", {"--quiet", "-b", "320", wav, whole}))
        QSKIP("sox and lame make the fixture");
    QStringList tracks;
    for (int t = 0; t + 1 < cuts.size(); ++t) {
        const QString part = dir.filePath(QString("part%1.wav").arg(t));
        tracks << dir.filePath(QString("%1.mp3").arg(t + 1));
        QVERIFY(runTool("sox", {wav, part, "trim", QString("%1s").arg(cuts[t]),
                                QString("%1s").arg(cuts[t + 1] - cuts[t])}));
        const QStringList mode = modes[t] == 'm' ? QStringList{"-m", "m"} : QStringList{};
        QVERIFY(runTool(
            "lame", QStringList{"--quiet", "-b", "320"} + mode + QStringList{part, tracks.last()}));
    }
    const std::vector<float> reference = decodeAll(wav.chopped(3) + "mp3");
    QCOMPARE(reference.size(), 2 * kFrames);

    engine::Player player;
    QStringList advanced;
    QSignalSpy ended(&player, &engine::PlayerInterface::TrackEnded);
    QSignalSpy info(&player, &engine::PlayerInterface::StreamInfo);
    QObject::connect(&player, &engine::PlayerInterface::TrackAdvanced, [&](const QString& path) {
        advanced << path;
        const qsizetype next = tracks.indexOf(path) + 1;
        player.NextTrackFile(next < tracks.size() ? tracks[next] : QString());
    });
    if (namedAhead)
        QObject::connect(
            &player, &engine::PlayerInterface::FollowingWanted, [&](const QString& after) {
                const qsizetype next = tracks.indexOf(after) + 1;
                player.FollowingTrackFile(after, next < tracks.size() ? tracks[next] : QString());
            });
    player.TrackFile(tracks[0]);
    player.Play();
    player.NextTrackFile(tracks[1]);
    if (volumeAtTheJoin) {
        // The join is handed over about 200 ms before it is heard.
        QElapsedTimer clock;
        clock.start();
        const qint64 joinMs = qint64(cuts[1] * 1000 / kRate);
        while (advanced.isEmpty() && clock.elapsed() < joinMs + 100) {
            if (clock.elapsed() > joinMs - 300) player.SetVolume(100);
            QTest::qWait(10);
        }
    }
    QVERIFY(ended.wait(30000));
    QCOMPARE(advanced, tracks.mid(1));
    QCOMPARE(ended.size(), 1);
    // Each track's own mode is told, whatever the output plays it as.
    QString told;
    for (const QList<QVariant>& i : info) told += i.at(2).toInt() == 1 ? 'm' : 's';
    QCOMPARE(told, modes);

    std::vector<float> heard = withoutSilences(readFloats(dir.filePath("heard.raw")));
    // Every frame once, and nothing between the tracks: no padding, no gap. The
    // last frame, faded out to silence, is silent itself and left out above:
    // it is put back (a frame out of place anywhere else fails the error below).
    QVERIFY2(heard.size() <= 2 * kFrames && heard.size() >= 2 * kFrames - 2,
             qPrintable(QString::number(heard.size() / 2)));
    heard.resize(2 * kFrames, 0.0f);
    // Within the coding error of the uncut sweep's decode everywhere (but the
    // first and last 5 ms, which fade), and so at the joins: a frame lost or
    // added, a fade or a click there is many times that. No sample at a join
    // strays further than coding does (at most 0.05 here, on a sweep of 0.5).
    const std::size_t fade = kRate / 200;
    const double error = worstWindowError(heard, reference, fade, kFrames - fade);
    QVERIFY2(error < 0.01, qPrintable(QString::number(error)));
    for (std::size_t join : cuts.mid(1, cuts.size() - 2)) {
        const double atJoin = worstWindowError(heard, reference, join - 441, join + 441);
        QVERIFY2(atJoin < 0.01, qPrintable(QString("%1 at %2").arg(atJoin).arg(join)));
        const float worst = largestDifference(heard, reference, join - 441, join + 441);
        QVERIFY2(worst < 0.1f, qPrintable(QString("%1 at %2").arg(worst).arg(join)));
    }
}

// 44.1 kHz after 48 kHz: the second is converted to the first's rate on the
// same device, so the two seconds follow one another without a silence, and
// no step between two samples is larger than the tone's own.
void TestPlayerE2e::anotherRateFollowsWithoutAClick() {
    QStringList tracks;
    for (int rate : {48000, 44100}) {
        const QString wav = dir.filePath(QString("tone%1.wav").arg(rate));
        tracks << dir.filePath(QString("tone%1.mp3").arg(rate));
        if (!runTool("sox", {"-n", "-r", QString::number(rate), "-c", "2", wav, "synth", "1",
                             "sine", "440", "gain", "-6"}) ||
            !runTool("lame", {"--quiet", "-b", "192", wav, tracks.last()}))
            QSKIP("sox and lame make the fixture");
    }
    const QString pipe = dir.filePath("heard.pipe");
    PipeRecorder recorder(pipe);
    QVERIFY(recorder.ok());
    qputenv("SDL_DISKAUDIOFILE", pipe.toLocal8Bit());
    {
        engine::Player player;
        QSignalSpy advanced(&player, &engine::PlayerInterface::TrackAdvanced);
        QSignalSpy ended(&player, &engine::PlayerInterface::TrackEnded);
        // As the window does once the second is heard: nothing follows it.
        QObject::connect(&player, &engine::PlayerInterface::TrackAdvanced, &player,
                         [&] { player.NextTrackFile({}); });
        player.TrackFile(tracks[0]);
        player.Play();
        player.NextTrackFile(tracks[1]);
        QVERIFY(ended.wait(10000));
        QCOMPARE(advanced.size(), 1);
        QCOMPARE(advanced.at(0).at(0).toString(), tracks[1]);
    }
    const std::vector<float> heard = withoutSilences(recorder.samples());
    const double frames = double(heard.size()) / 2;
    QVERIFY2(std::fabs(frames - 2 * 48000) < 0.01 * 48000, qPrintable(QString::number(frames)));
    // Nothing was taken out between the first sound and the last.
    const std::vector<float> raw = recorder.samples();
    const auto first = std::ranges::find_if(raw, [](float v) { return v != 0.0f; });
    const auto last = std::find_if(raw.rbegin(), raw.rend(), [](float v) { return v != 0.0f; });
    QVERIFY(first != raw.end());
    const auto span = std::size_t(raw.rend() - last) - std::size_t(first - raw.begin());
    QVERIFY2(span / 2 <= heard.size() / 2 + 2,
             qPrintable(QString("%1 frames from first to last sound, %2 heard")
                            .arg(span / 2)
                            .arg(heard.size() / 2)));
    const float toneStep = float(0.5 * 2 * M_PI * 440 / 48000);
    float largest = 0;
    for (std::size_t i = 2; i < heard.size(); ++i)
        largest = std::max(largest, std::fabs(heard[i] - heard[i - 2]));
    QVERIFY2(largest < 1.3f * toneStep, qPrintable(QString::number(largest)));
}

// Ten minutes at 44.1 kHz, then two seconds at 22.05 kHz: the exact length
// needs the whole file decoded, but the frame headers walked (milliseconds)
// are enough to seek by. The whole decode is held back here: the first seek
// is heard all the same, and the exact length follows once it is let go.
void TestPlayerE2e::aSeekInALongFileWhoseRateChangesWaitsOnlyForItsHeaders() {
    const QString piece = dir.filePath("piece.mp3");
    const QString tail = dir.filePath("tail.mp3");
    const QString file = dir.filePath("ten-minutes.mp3");
    // Without a Xing or LAME header, copies joined are one stream.
    QVERIFY(runTool("sox", {"-n", "-r", "44100", "-c", "2", dir.filePath("piece.wav"), "synth",
                            "10", "sine", "440", "gain", "-6"}));
    QVERIFY(runTool("lame", {"--quiet", "-t", "-b", "128", dir.filePath("piece.wav"), piece}));
    QVERIFY(runTool("sox", {"-n", "-r", "22050", "-c", "2", dir.filePath("tail.wav"), "synth", "2",
                            "sine", "440", "gain", "-6"}));
    QVERIFY(runTool("lame", {"--quiet", "-t", "-b", "64", dir.filePath("tail.wav"), tail}));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QFile in(piece);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        for (int i = 0; i < 60; ++i) out.write(bytes);
        QFile t(tail);
        QVERIFY(t.open(QIODevice::ReadOnly));
        out.write(t.readAll());
    }
    DecodeGate gate;
    engine::TrackSource files = engine::fileTrackSource();
    engine::TrackSource source{
        [&gate, open = files.open](const std::string& path) -> std::unique_ptr<engine::Decoder> {
            return std::make_unique<GatedDecoder>(open(path), gate);
        },
        files.tags};
    engine::Player player(std::make_unique<engine::NullAudioOutput>(1.0), source);
    QStringList events;
    QObject::connect(&player, &engine::PlayerInterface::LengthKnown,
                     [&](qint32 s) { events << QString("LengthKnown:%1").arg(s); });
    QObject::connect(&player, &engine::PlayerInterface::PositionTick,
                     [&](qint32 s) { events << QString("PositionTick:%1").arg(s); });
    player.TrackFile(file);
    player.Play();
    QTRY_COMPARE_WITH_TIMEOUT(events.filter("LengthKnown").size(), 1, 5000);
    const int estimate = events.filter("LengthKnown").at(0).section(':', 1).toInt();
    QVERIFY2(estimate >= 600 && estimate <= 604, qPrintable(QString::number(estimate)));
    qint32 target = 300;
    player.Seek(target);
    QTRY_VERIFY(events.contains("PositionTick:301"));  // heard, and playing on
    QVERIFY(gate.held);
    QCOMPARE(gate.decodesAsked.load(), 1);  // the scan's; the decoder that plays never
    gate.release();
    // The two seconds at half the rate last twice as many frames as the
    // headers count: the exact length may be a second more.
    QTRY_VERIFY(gate.decodesDone.load() == 1);
    const QStringList lengths = events.filter("LengthKnown");
    QVERIFY(lengths.size() <= 2);
    const int exact = lengths.last().section(':', 1).toInt();
    QVERIFY2(exact == estimate || exact == estimate + 1, qPrintable(lengths.join(' ')));
}

void TestPlayerE2e::commandsAtAJoinActOnTheTrackHeard_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("beforeMs");  // how long before the join is heard it is asked
    QTest::addColumn<int>("target");    // the second of the first track heard next
    // The device takes 1024 frames at a time, and the player tops its queue up
    // when half of its 200 ms is left: asked at either moment, the join is
    // in the queue and not yet heard.
    for (const auto& [moment, ms] : {std::pair{"25 ms before it", 25}, {"80 ms before it", 80}}) {
        QTest::addRow("seek, %s", moment) << "seek" << ms << 1;
        QTest::addRow("pause, seek, resume, %s", moment) << "pause-seek-resume" << ms << 1;
        QTest::addRow("Play while playing, %s", moment) << "play" << ms << 0;
    }
}

// A sweep up, then a sweep down as the next file, on the device: asked just
// before the join, the command acts on the first, and what the device gets
// from there is the first from the second asked to its end and then the
// whole next file, sample for sample.
void TestPlayerE2e::commandsAtAJoinActOnTheTrackHeard() {
    QFETCH(QString, action);
    QFETCH(int, beforeMs);
    QFETCH(int, target);
    const QStringList tracks{dir.filePath("up.mp3"), dir.filePath("down.mp3")};
    if (!QFile::exists(tracks[1])) {
        const QStringList sweeps{"100-3000", "3000-100"};
        const QStringList seconds{"1.5", "0.5"};
        for (int i = 0; i < 2; ++i) {
            const QString wav = dir.filePath(QString("sweep%1.wav").arg(i));
            QVERIFY(runTool("sox", {"-n", "-r", "44100", "-c", "2", "-e", "float", wav, "synth",
                                    seconds[i], "sine", sweeps[i], "gain", "-6"}));
            QVERIFY(runTool("lame", {"--quiet", "-b", "320", wav, tracks[i]}));
        }
    }
    const std::vector<float> first = decodeAll(tracks[0]);
    const std::vector<float> next = decodeAll(tracks[1]);
    const std::int64_t join = std::int64_t(first.size() / 2);

    auto output = std::make_unique<engine::SdlAudioOutput>();
    const engine::SdlAudioOutput* device = output.get();
    engine::Player player(std::move(output));
    QSignalSpy advanced(&player, &engine::PlayerInterface::TrackAdvanced);
    QSignalSpy ended(&player, &engine::PlayerInterface::TrackEnded);
    player.TrackFile(tracks[0]);
    player.Play();
    player.NextTrackFile(tracks[1]);
    // The disk driver writes what the device takes, as it takes it.
    const std::int64_t at = join - std::int64_t(beforeMs) * kRate / 1000;
    // Watched closely: the device takes 23 ms at a time.
    QElapsedTimer waited;
    waited.start();
    while (device->handedFrames() < at && waited.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY2(device->handedFrames() < join, "asked too late: the join was heard");
    qint32 seconds = target;
    if (action == "seek") player.Seek(seconds);
    if (action == "play") player.Play();
    if (action == "pause-seek-resume") {
        player.Pause();
        QVERIFY(!advanced.wait(300));  // paused in the first
        player.Seek(seconds);
        player.Play();
    }
    QVERIFY(ended.wait(5000));
    QCOMPARE(advanced.size(), 1);

    std::vector<float> expected(first.begin() + 2 * std::ptrdiff_t(target) * kRate, first.end());
    expected.insert(expected.end(), next.begin(), next.end());
    const std::vector<float> heard = withoutSilences(readFloats(dir.filePath("heard.raw")));
    QVERIFY(heard.size() > expected.size());
    // The last fade-out's silent frames are left out with the silence after it.
    const std::size_t frames = expected.size() / 2;
    const std::size_t fade = kRate / 200;
    double best = 1e9;
    for (std::size_t cut = 0; cut < 4; ++cut) {
        const std::vector<float> tail(heard.end() - std::ptrdiff_t(expected.size() - 2 * cut),
                                      heard.end());
        std::vector<float> want(expected.begin(), expected.end() - std::ptrdiff_t(2 * cut));
        best = std::min(best, worstWindowError(tail, want, fade, frames - cut - fade));
    }
    QVERIFY2(best < 0.01, qPrintable(QString::number(best)));
}

QTEST_GUILESS_MAIN(TestPlayerE2e)
#include "tst_player_e2e.moc"
