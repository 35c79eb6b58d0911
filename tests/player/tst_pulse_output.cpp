// SPDX-License-Identifier: GPL-3.0-or-later
// The PulseAudio output against a private server whose null sink takes sound
// at a real device's pace; its monitor records exactly what the sink played.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "FakeTrack.h"
#include "FormatChanges.h"
#include "SoundFiles.h"
#include "StderrCapture.h"
#include "engine/Player.h"
#include "engine/output/PulseAudioOutput.h"
#include "engine/output/SystemOutput.h"

namespace {

// What pactl says, or nothing when the server does not answer.
QByteArray pactl(const QString& server, const QStringList& args) {
    QProcess p;
    p.start("pactl", QStringList{"--server", server} + args);
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput() + " ";
}

// A socket that takes connections and never says a word.
struct MuteServer {
    explicit MuteServer(const QString& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        listening = fd >= 0 &&
                    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    listen(fd, 4) == 0;
    }
    ~MuteServer() {
        if (fd >= 0) close(fd);
    }
    MuteServer(const MuteServer&) = delete;
    MuteServer& operator=(const MuteServer&) = delete;
    int fd = -1;
    bool listening = false;
};

// A private server whose null sink `t` takes float stereo at 8 kHz, in `dir`.
// Float at the sink's own rate: nothing converts, so samples arrive unchanged.
struct PulseServer {
    explicit PulseServer(const QString& in) : dir(in), address("unix:" + in + "/native") {}
    ~PulseServer() { stop(); }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;
    // True once it answers.
    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir);
        env.insert("HOME", dir);
        daemon.setProcessEnvironment(env);
        daemon.start(
            "pulseaudio",
            {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
             "--load=module-null-sink sink_name=t format=float32le rate=8000 channels=2",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + dir + "/native",
             "--log-target=file:" + dir + "/pulse.log"});
        if (!daemon.waitForStarted()) return false;
        QElapsedTimer waited;
        waited.start();
        while (pactl(address, {"info"}).isEmpty()) {
            if (waited.elapsed() > 10000) return false;
            QTest::qWait(20);
        }
        return true;
    }
    // As a crash ends it: no goodbye to its clients.
    void kill() {
        daemon.kill();
        daemon.waitForFinished();
    }
    void stop() {
        if (daemon.state() == QProcess::NotRunning) return;
        daemon.terminate();
        daemon.waitForFinished();
    }
    QString dir, address;
    QProcess daemon;
};

// What the sink plays, from its monitor, as float stereo at 8 kHz.
struct Recording {
    Recording(const QString& server, const QString& path) : file(path) {
        recorder.start(
            "parec", {"--server", server, "--device=t.monitor", "--format=float32le", "--rate=8000",
                      "--channels=2", "--raw", "--latency-msec=20", path});
        started = recorder.waitForStarted();
        QElapsedTimer waited;
        waited.start();
        while (started && pactl(server, {"list", "short", "source-outputs"}).trimmed().isEmpty()) {
            if (waited.elapsed() > 5000) started = false;
            QTest::qWait(10);
        }
    }
    ~Recording() { stop(); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    std::vector<float> samples() const { return readFloats(file); }
    void stop() {
        if (recorder.state() == QProcess::NotRunning) return;
        recorder.terminate();
        recorder.waitForFinished();
    }
    QString file;
    QProcess recorder;
    bool started = false;
};

// Another stream of silence, at a small latency, keeps the sink running:
// the monitor then hands on all that is played, however short.
struct OtherStream {
    explicit OtherStream(const QString& address) : server(address) {
        pacat.start("pacat",
                    {"--server", server, "--playback", "--raw", "--latency-msec=10", "/dev/zero"});
    }
    ~OtherStream() {
        pacat.terminate();
        pacat.waitForFinished();
    }
    OtherStream(const OtherStream&) = delete;
    OtherStream& operator=(const OtherStream&) = delete;
    // True once the server plays it.
    bool playing() const {
        return pacat.state() == QProcess::Running &&
               !pactl(server, {"list", "short", "sink-inputs"}).trimmed().isEmpty();
    }
    QString server;
    QProcess pacat;
};

// Tones recorded at 8 kHz, `seconds` of them in all, heard as one: from the
// first sound to the last no silence over 10 ms (a tone crosses zero in a
// frame or two; a gap is a run far longer), and as long as they are, within
// the fades at the ends. Says what is wrong when not.
bool playsAsOne(const std::vector<float>& s, double seconds) {
    const std::size_t frames = s.size() / 2;
    auto quiet = [&](std::size_t f) { return std::fabs(s[2 * f]) < 1e-3f; };
    std::size_t first = 0;
    while (first < frames && quiet(first)) ++first;
    std::size_t last = frames;
    while (last > first && quiet(last - 1)) --last;
    if (last <= first) {
        qWarning("nothing heard");
        return false;
    }
    std::size_t longest = 0, run = 0, at = 0;
    for (std::size_t f = first; f < last; ++f) {
        run = quiet(f) ? run + 1 : 0;
        if (run > longest) longest = run, at = f;
    }
    const double heard = double(last - first) / 8000;
    const bool gapless = longest <= 8000 / 100, whole = std::abs(heard - seconds) <= 0.06;
    if (!gapless) qWarning("%zu ms of silence at %.3f s", longest * 1000 / 8000, double(at) / 8000);
    if (!whole) qWarning("sound for %.3f s of %.3f", heard, seconds);
    return gapless && whole;
}

}  // namespace

class TestPulseOutput : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() {
        qputenv("PULSE_SERVER", server.toLocal8Bit());
        qunsetenv("SDL_AUDIODRIVER");
    }
    void theSinkPlaysWhatWasGivenInOrderAcrossAPause();
    void aCutRewritesWhatTheServerHoldsIntoAFade();
    void newSoundAfterACutIsNotHeldBehindSilence_data();
    void newSoundAfterACutIsNotHeldBehindSilence();
    void everyFormatChangePlays_data();
    void everyFormatChangePlays();
    void aLostServerIsSurvivedAndFoundAgain();
    void aPlayerPlaysOnThroughALostServer();
    void aSuspendedSinkIsNoLostServer();
    void noServerAtStartIsAwaited();
    void aPlayerStartedWithoutAServerFindsOneLater();
    void theStreamSaysWhatPlays();
    void corkRequestsReachTheWindow();
    void commandsAtAJoinActOnTheTrackHeard_data();
    void commandsAtAJoinActOnTheTrackHeard();
    void anAlbumOfManyRatesPlaysWithoutAGap_data();
    void anAlbumOfManyRatesPlaysWithoutAGap();
    void everyStartIsHeardWholeAndRunsOn();
    void aShortTrackBetweenTwoIsJoinedWithoutAGap();
    void theEndHandedOverAnswersTheTransport_data();
    void theEndHandedOverAnswersTheTransport();
    void noServerIsNamedWithTheReason_data();
    void noServerIsNamedWithTheReason();
    void sdlDriverAskedForIsUsedInstead();

  private:
    QTemporaryDir dir;
    std::optional<PulseServer> daemon;
    QString server;
};

void TestPulseOutput::initTestCase() {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
        QStandardPaths::findExecutable("parec").isEmpty())
        QSKIP("needs pulseaudio and parec (pulseaudio-utils)");
    QVERIFY(dir.isValid());
    QVERIFY(daemon.emplace(dir.path()).start());
    server = daemon->address;
}

void TestPulseOutput::cleanupTestCase() {
    daemon.reset();
}

void TestPulseOutput::theSinkPlaysWhatWasGivenInOrderAcrossAPause() {
    std::vector<float> sent;
    for (int i = 1; i <= 6000; ++i)
        sent.insert(sent.end(), {float(i) / 6000.0f, -float(i) / 6000.0f});
    Recording recorder(server, dir.filePath("heard.raw"));
    QVERIFY(recorder.started);
    {
        engine::PulseAudioOutput output;
        output.Open({8000, 2});
        // Half, heard to the end, the stream corked by Pause; then the rest.
        for (const std::size_t from : {std::size_t(0), sent.size() / 4}) {
            const std::size_t to = from + sent.size() / 4;
            std::size_t done = from;
            QTRY_VERIFY((done += output.Play(sent.data() + 2 * done, to - done)) == to);
            QTRY_COMPARE(output.Delay(), std::int64_t(0));
            output.Pause();
        }
        QCOMPARE(output.handedFrames(), std::int64_t(sent.size() / 2));
    }
    // The monitor hands on what the sink played a little later.
    QTRY_VERIFY(std::ranges::count(readFloats(dir.filePath("heard.raw")), sent.back()) > 0);

    recorder.stop();
    auto heard = recorder.samples();
    std::erase(heard, 0.0f);
    // The monitor misses the first moments after a stream starts (the sink
    // mixes it in by rewriting what it had played, which a monitor cannot
    // take back; pacat loses 20 ms there, and a stream that lets the sink take
    // 25 ms at a time loses up to 60). Everything else arrives, in order.
    const auto part = std::ptrdiff_t(sent.size() / 2);
    const auto split = std::find(heard.begin(), heard.end(), sent[std::size_t(part) - 2]);
    QVERIFY(split != heard.end());
    const std::vector<float> first(heard.begin(), split + 2), second(split + 2, heard.end());
    for (const auto& [got, from] :
         {std::pair{first, sent.begin()}, std::pair{second, sent.begin() + part}}) {
        const std::ptrdiff_t missed = part - std::ptrdiff_t(got.size());
        QVERIFY2(missed >= 0 && missed <= 2 * 8000 / 10, qPrintable(QString::number(missed)));
        QVERIFY(std::equal(got.begin(), got.end(), from + missed));
    }
}

// A cut while the queues are full reaches into the server's: most of what it
// held is never played, and what is played goes on sample for sample into a
// fade to silence.
void TestPulseOutput::aCutRewritesWhatTheServerHoldsIntoAFade() {
    constexpr int kFrames = 16000;
    std::vector<float> sent;  // left: the frame's number; right: full scale, to read the gain by
    for (int i = 1; i <= kFrames; ++i) sent.insert(sent.end(), {float(i) / kFrames, 0.5f});
    Recording recorder(server, dir.filePath("cut.raw"));
    QVERIFY(recorder.started);
    std::int64_t handed = 0;
    std::size_t done = 0;
    std::optional<std::size_t> dropped;
    {
        engine::PulseAudioOutput output;
        output.Open({8000, 2});
        // Until the server has played half a second and both queues are full.
        QElapsedTimer playing;
        playing.start();
        while (output.handedFrames() < 8000 / 2 + 2000 && playing.elapsed() < 5000) {
            done += output.Play(sent.data() + 2 * done, kFrames - done);
            QTest::qWait(10);
        }
        QTest::qWait(10);
        done += output.Play(sent.data() + 2 * done, kFrames - done);
        QVERIFY2(output.handedFrames() >= 8000 / 2 + 2000,
                 qPrintable(QString("the server took only %1").arg(output.handedFrames())));
        handed = output.handedFrames();
        dropped = output.Unqueue(40, true);
        QTRY_COMPARE(output.Delay(), std::int64_t(0));
    }
    QVERIFY(dropped.has_value());
    // The monitor hands on what the sink played a little later: all but its
    // first moments (see above) of what was not dropped.
    const std::size_t played = done - *dropped;
    QTRY_VERIFY2(readFloats(dir.filePath("cut.raw")).size() >= 2 * (played - 8000 / 10),
                 qPrintable(QString("%1 of %2, %3 dropped")
                                .arg(readFloats(dir.filePath("cut.raw")).size() / 2)
                                .arg(done)
                                .arg(*dropped)));
    QTest::qWait(100);
    recorder.stop();
    std::vector<float> heard = recorder.samples();
    std::vector<int> numbers;
    std::vector<float> gains;
    for (std::size_t f = 0; f + 1 < heard.size(); f += 2) {
        if (heard[f + 1] == 0.0f) continue;
        gains.push_back(heard[f + 1] / 0.5f);
        numbers.push_back(int(std::lround(heard[f] / gains.back() * kFrames)));
    }
    QVERIFY2(numbers.size() > 8000 / 4, qPrintable(QString::number(numbers.size())));
    for (std::size_t i = 1; i < numbers.size(); ++i)
        QVERIFY2(numbers[i] == numbers[i - 1] + 1, qPrintable(QString::number(numbers[i])));
    // The server held a quarter of a second: at least 100 ms of it went unplayed.
    QVERIFY2(numbers.back() < handed - 8000 / 10,
             qPrintable(QString("%1 of %2").arg(numbers.back()).arg(handed)));
    // Every frame taken was played (the last one faded to nothing) or counted as dropped.
    QCOMPARE(std::size_t(numbers.back()) + 1 + *dropped, done);
    // The last 5 ms (40 frames) fade from full to silence. On a busy machine
    // the server may have read a few frames past the rewrite's margin: those
    // play unfaded, and the fade heard starts that much into its fall (a
    // step of a few hundredths), never more than 1 ms in.
    QVERIFY(gains.back() < 0.05f);
    QString fade;
    for (std::size_t i = gains.size() - 45; i < gains.size(); ++i)
        fade += QString::number(gains[i], 'f', 3) + ' ';
    std::size_t from = gains.size() - 1;
    while (from > 0 && gains[from - 1] > gains[from]) --from;
    QVERIFY2(gains[from] > 0.99f && gains.size() - from >= 33, qPrintable(fade));
}

// After a cut the server asks for sound before the player has decoded the
// next (a seek, a click): it is kept from running dry with silence, but with
// no more than it needs, or the new sound is heard that much later. Sound
// later still (a seek waiting on a slow disk) finds the stream still going.
void TestPulseOutput::newSoundAfterACutIsNotHeldBehindSilence_data() {
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("mostGapMs");  // from the fade's end to the new sound
    QTest::newRow("late by 30 ms") << 30 << 120;
    QTest::newRow("late by 300 ms") << 300 << 900;
}

void TestPulseOutput::newSoundAfterACutIsNotHeldBehindSilence() {
    QFETCH(int, lateMs);
    QFETCH(int, mostGapMs);
    constexpr std::size_t kFrames = 8000;  // a second at 8 kHz
    const std::vector<float> before(2 * kFrames, 0.5f), after(2 * kFrames, 0.25f);
    Recording recorder(server, dir.filePath("late.raw"));
    QVERIFY(recorder.started);
    {
        engine::PulseAudioOutput output;
        output.Open({8000, 2});
        std::size_t done = 0;
        while (output.handedFrames() < 8000 / 2 + 2000 && done < kFrames) {
            done += output.Play(before.data() + 2 * done, kFrames - done);
            QTest::qWait(10);
        }
        output.Unqueue(40, true);
        QTest::qWait(lateMs);  // the next sound comes late
        std::size_t given = 0;
        while (given < kFrames) {
            given += output.Play(after.data() + 2 * given, kFrames - given);
            if (given < kFrames) QTest::qWait(10);
        }
        QTRY_COMPARE_WITH_TIMEOUT(output.Delay(), std::int64_t(0), 3000);
    }
    QTest::qWait(100);
    recorder.stop();
    const std::vector<float> heard = recorder.samples();
    // The last frame of the first sound's fade, the first of the second's, and
    // how much of the second was heard.
    std::size_t lastBefore = 0, firstAfter = 0, afterHeard = 0;
    for (std::size_t f = 0; f + 1 < heard.size(); f += 2) {
        const float level = heard[f];
        if (level > 0.3f && !firstAfter) lastBefore = f / 2;
        if (std::abs(level - 0.25f) < 1e-4f && heard[f + 1] == level && f / 2 > lastBefore + 40) {
            if (!firstAfter) firstAfter = f / 2;
            ++afterHeard;
        }
    }
    QVERIFY2(lastBefore > 0 && firstAfter > lastBefore,
             qPrintable(QString("%1 %2").arg(lastBefore).arg(firstAfter)));
    const double gapMs = double(firstAfter - lastBefore) * 1000 / 8000;
    qInfo() << "new sound" << gapMs << "ms after the cut";
    QVERIFY2(gapMs < mostGapMs,
             qPrintable(QString("the new sound came %1 ms after the cut").arg(gapMs)));
    // All of it but the monitor's first moments of a stream going again.
    QVERIFY2(afterHeard >= kFrames - 8000 / 10, qPrintable(QString::number(afterHeard)));
}

namespace {

using engine::AudioFormat;
using formats::kEveryChange;
constexpr double kTrackSeconds = 0.25;

// A track as a level: `level` on the left (and on a mono track's only
// channel), `-level` on a stereo track's right, so the sink shows both which
// track it plays and in how many channels.
std::vector<float> levelTrack(const AudioFormat& f, float level) {
    const auto frames = std::size_t(f.sampleRate * kTrackSeconds);
    std::vector<float> out;
    for (std::size_t i = 0; i < frames; ++i) {
        out.push_back(level);
        if (f.channels == 2) out.push_back(-level);
    }
    return out;
}

float levelOf(std::size_t track) {
    return 0.05f + 0.025f * float(track);
}

// Hands `samples` over as a player does, as fast as there is room.
void playAll(engine::AudioOutput& output, const std::vector<float>& samples, int channels) {
    const std::size_t frames = samples.size() / std::size_t(channels);
    std::size_t done = 0;
    QElapsedTimer waited;
    waited.start();
    while (done < frames && waited.elapsed() < 5000) {
        done += output.Play(samples.data() + done * std::size_t(channels), frames - done);
        if (done < frames) QTest::qWait(5);
    }
    QCOMPARE(done, frames);
}

}  // namespace

// Each new format opens a new stream, whose first requests come as soon as
// it is connected: they must find the output set up for the new format,
// whether the last track ran out first (a join) or was still playing (a click).
void TestPulseOutput::everyFormatChangePlays_data() {
    QTest::addColumn<bool>("toTheEnd");
    QTest::newRow("at a join") << true;
    QTest::newRow("on a click") << false;
}

void TestPulseOutput::everyFormatChangePlays() {
    QFETCH(bool, toTheEnd);
    Recording recorder(server, dir.filePath(toTheEnd ? "join.raw" : "click.raw"));
    QVERIFY(recorder.started);
    {
        engine::PulseAudioOutput output;
        for (std::size_t k = 0; k < std::size(kEveryChange); ++k) {
            const AudioFormat& f = kEveryChange[k];
            output.Open(f);
            const std::vector<float> track = levelTrack(f, levelOf(k));
            const std::int64_t before = output.handedFrames();
            if (toTheEnd) {
                playAll(output, track, f.channels);
                QTRY_COMPARE(output.Delay(), std::int64_t(0));
                QCOMPARE(output.handedFrames() - before, std::int64_t(track.size()) / f.channels);
            } else {
                // Cut short once the server has some of it.
                output.Play(track.data(), track.size() / std::size_t(f.channels));
                QTRY_VERIFY(output.handedFrames() > before);
            }
        }
    }
    if (!toTheEnd) return;
    // The monitor hands on the last track a little later.
    auto lastHeard = [&] {
        return std::ranges::count_if(recorder.samples(), [](float v) {
            return std::abs(v - levelOf(std::size(kEveryChange) - 1)) < 0.004f;
        });
    };
    QTRY_VERIFY(lastHeard() > 8000 * kTrackSeconds - 8000 / 10);
    QTest::qWait(100);
    recorder.stop();
    const std::vector<float> heard = recorder.samples();
    // Each track's level on both channels, mirrored on the right where it was
    // stereo, for all of the track but the monitor's first moments of each
    // stream (see above) and the resampler's edges.
    std::size_t lastStart = 0;
    for (std::size_t k = 0; k < std::size(kEveryChange); ++k) {
        const float left = levelOf(k), right = kEveryChange[k].channels == 2 ? -left : left;
        // Where it is first heard: the first run of it, not a frame of a
        // resampler's ringing at a stream's edge that passes its level.
        std::size_t frames = 0, first = heard.size(), run = 0;
        for (std::size_t i = 0; i + 1 < heard.size(); i += 2) {
            if (std::abs(heard[i] - left) > 0.004f || std::abs(heard[i + 1] - right) > 0.004f) {
                run = 0;
                continue;
            }
            ++frames;
            if (++run == 8) first = std::min(first, i - 2 * 7);
        }
        const QString what = QString("track %1 (%2 Hz, %3 channels): %4 frames")
                                 .arg(k)
                                 .arg(kEveryChange[k].sampleRate)
                                 .arg(kEveryChange[k].channels)
                                 .arg(frames);
        QVERIFY2(frames >= 8000 * kTrackSeconds - 8000 / 10 && frames <= 8000 * kTrackSeconds + 40,
                 qPrintable(what));
        QVERIFY2(first >= lastStart, qPrintable(what));
        lastStart = first;
    }
}

namespace {

// Plays a ramp through `output` as the player's thread does for `ms`,
// checking as it goes that the heard clock (frames handed minus those not
// yet heard) never stands still for more than `stallMs`.
struct Feeder {
    engine::AudioOutput& output;
    std::int64_t pushed = 0;
    std::int64_t longestStallMs = 0;
    std::int64_t lastHeard = -1;
    QElapsedTimer sinceMoved;
    std::vector<float> piece;

    explicit Feeder(engine::AudioOutput& o) : output(o) {
        sinceMoved.start();
        for (int i = 0; i < 512; ++i) piece.insert(piece.end(), {0.25f, -0.25f});
    }
    // Only the time spent here counts: the test's own waits between runs do not.
    void run(int ms, const std::function<bool()>& until = {}) {
        QElapsedTimer running;
        running.start();
        sinceMoved.restart();
        while (running.elapsed() < ms && !(until && until())) {
            output.Watch();  // as the player does at every wakeup
            std::size_t room = std::min<std::size_t>(output.Room(), 512);
            if (room > 0) pushed += std::int64_t(output.Play(piece.data(), room));
            const std::int64_t heard = pushed - output.Delay();
            if (heard != lastHeard) {
                longestStallMs = std::max<std::int64_t>(longestStallMs, sinceMoved.elapsed());
                sinceMoved.restart();
                lastHeard = heard;
            }
            QTest::qWait(5);
        }
    }
    std::int64_t heard() const { return pushed - output.Delay(); }
};

}  // namespace

// The server dies in mid-play and comes back: one line each way, the heard
// clock never stops, and the sound goes on at the new server by itself.
void TestPulseOutput::aLostServerIsSurvivedAndFoundAgain() {
    QTemporaryDir own;
    QVERIFY(own.isValid());
    PulseServer lost(own.path());
    QVERIFY(lost.start());
    qputenv("PULSE_SERVER", lost.address.toLocal8Bit());
    StderrCapture said;
    engine::SystemOutput output;
    output.Open({8000, 2});
    QCOMPARE(output.name(), std::string("PulseAudio"));
    Feeder feeder(output);
    feeder.run(400);
    const std::int64_t heardBefore = feeder.heard();
    QVERIFY2(heardBefore > 8000 / 10, qPrintable(QString::number(heardBefore)));

    lost.kill();
    feeder.run(2000, [&] { return output.name() != "PulseAudio"; });
    QCOMPARE(output.name(), std::string("none"));
    QVERIFY2(said.text().count("\n") == 1 && said.text().startsWith("mp3player: sound lost: "),
             qPrintable(said.text()));
    // Away, it plays on as the clock does: about 0.8 s heard in 0.8 s.
    const std::int64_t heardAway = feeder.heard();
    feeder.run(800);
    QVERIFY2(std::abs(feeder.heard() - heardAway - 8000 * 8 / 10) < 8000 / 10,
             qPrintable(QString::number(feeder.heard() - heardAway)));

    QVERIFY(lost.start());
    QElapsedTimer back;
    back.start();
    feeder.run(3000, [&] { return output.name() == "PulseAudio"; });
    QVERIFY2(output.name() == "PulseAudio" && back.elapsed() < 2000,
             qPrintable(QString("%1 ms").arg(back.elapsed())));
    // From the loss to the return the clock went on: it never stood for
    // longer than the server's last wakeup took to be heard.
    QVERIFY2(feeder.longestStallMs < 300, qPrintable(QString::number(feeder.longestStallMs)));
    qDebug() << "back after" << back.elapsed() << "ms, longest stall" << feeder.longestStallMs;
    const QStringList lines = said.text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].startsWith("mp3player: sound again: "), qPrintable(lines[1]));
    // The new server plays what comes now.
    Recording recorder(lost.address, own.filePath("back.raw"));
    QVERIFY(recorder.started);
    feeder.run(3000, [&] { return std::ranges::count(recorder.samples(), 0.25f) >= 8000 / 2; });
    QVERIFY(std::ranges::count(recorder.samples(), 0.25f) >= 8000 / 2);
    output.Close();
}

// The same through the player: its position goes on while the server is
// away, and the sound comes back at the server's return by itself.
void TestPulseOutput::aPlayerPlaysOnThroughALostServer() {
    QTemporaryDir own;
    QVERIFY(own.isValid());
    PulseServer lost(own.path());
    QVERIFY(lost.start());
    qputenv("PULSE_SERVER", lost.address.toLocal8Bit());
    StderrCapture said;
    fake::Source source;
    engine::Player player(std::make_unique<engine::SystemOutput>(), source.source());
    QSignalSpy ticks(&player, &engine::PlayerInterface::PositionTick);
    auto second = [&] { return ticks.isEmpty() ? -1 : ticks.last()[0].toInt(); };
    player.TrackFile("dc:30@8000");
    player.Play();
    QTRY_VERIFY(second() >= 1);

    lost.kill();
    QTRY_VERIFY(said.text().contains("mp3player: sound lost: "));
    const int atLoss = second();
    QTRY_VERIFY_WITH_TIMEOUT(second() >= atLoss + 2, 4000);

    QVERIFY(lost.start());
    QElapsedTimer back;
    back.start();
    QTRY_VERIFY_WITH_TIMEOUT(said.text().contains("mp3player: sound again: "), 2000);
    qDebug() << "the player back after" << back.elapsed() << "ms";
    Recording recorder(lost.address, own.filePath("player.raw"));
    QVERIFY(recorder.started);
    auto loud = [&] {
        return std::ranges::count_if(recorder.samples(), [](float v) { return v > 0.1f; });
    };
    QTRY_VERIFY(loud() >= 8000 / 2);
    QCOMPARE(said.text().count('\n'), 2);
    // The new stream goes by the same name, the track's title beside it.
    const QString listed = QString::fromUtf8(pactl(lost.address, {"list", "sink-inputs"}));
    QVERIFY2(listed.contains("media.name = \"Music\"") &&
                 listed.contains("media.title = \"dc:30@8000\""),
             qPrintable(listed));
}

// A suspended sink keeps its streams: nothing is said, and the sound goes on
// from there when it wakes.
void TestPulseOutput::aSuspendedSinkIsNoLostServer() {
    StderrCapture said;
    engine::SystemOutput output;
    output.Open({8000, 2});
    Feeder feeder(output);
    feeder.run(300);
    QVERIFY(!pactl(server, {"suspend-sink", "t", "1"}).isEmpty());
    feeder.run(500);
    QVERIFY(!pactl(server, {"suspend-sink", "t", "0"}).isEmpty());
    Recording recorder(server, dir.filePath("woken.raw"));
    QVERIFY(recorder.started);
    feeder.run(3000, [&] { return std::ranges::count(recorder.samples(), 0.25f) >= 8000 / 4; });
    QVERIFY(std::ranges::count(recorder.samples(), 0.25f) >= 8000 / 4);
    QCOMPARE(output.name(), std::string("PulseAudio"));
    QCOMPARE(said.text(), QString());
}

// Without a server at start, and no other device, the player plays on its
// clock, and a server that starts later is found as one that comes back.
void TestPulseOutput::noServerAtStartIsAwaited() {
    QTemporaryDir own;
    QVERIFY(own.isValid());
    PulseServer later(own.path());
    qputenv("PULSE_SERVER", later.address.toLocal8Bit());
    StderrCapture said;
    engine::SystemOutput output;
    try {
        output.Open({8000, 2});
        QSKIP("SDL found a device of its own here");
    } catch (const engine::OutputAwaited& e) {
        QVERIFY2(QString(e.what()).startsWith("PulseAudio could not reach a server: "), e.what());
    }
    QCOMPARE(output.name(), std::string("none"));
    Feeder feeder(output);
    feeder.run(500);
    QVERIFY2(std::abs(feeder.heard() - 8000 / 2) < 8000 / 10,
             qPrintable(QString::number(feeder.heard())));
    QVERIFY(later.start());
    QElapsedTimer back;
    back.start();
    feeder.run(3000, [&] { return output.name() == "PulseAudio"; });
    QVERIFY2(output.name() == "PulseAudio" && back.elapsed() < 1500,
             qPrintable(QString("%1 ms").arg(back.elapsed())));
    // Only the return is said: the refusal was the caller's to say. (SDL's
    // drivers may say their own words as they fail.)
    const QStringList lines = said.text().split('\n', Qt::SkipEmptyParts).filter("mp3player:");
    QVERIFY2(lines.size() == 1 && lines[0].startsWith("mp3player: sound again: "),
             qPrintable(said.text()));
    Recording recorder(later.address, own.filePath("later.raw"));
    QVERIFY(recorder.started);
    feeder.run(3000, [&] { return std::ranges::count(recorder.samples(), 0.25f) >= 8000 / 2; });
    QVERIFY(std::ranges::count(recorder.samples(), 0.25f) >= 8000 / 2);
}

// Through the player: the refusal is said once, the position goes on, and
// the sound comes when the server does, in the track that plays.
void TestPulseOutput::aPlayerStartedWithoutAServerFindsOneLater() {
    QTemporaryDir own;
    QVERIFY(own.isValid());
    PulseServer later(own.path());
    qputenv("PULSE_SERVER", later.address.toLocal8Bit());
    {
        engine::SystemOutput probe;
        try {
            probe.Open({8000, 2});
            QSKIP("SDL found a device of its own here");
        } catch (const engine::OutputAwaited&) {
        }
    }
    StderrCapture said;
    fake::Source source;
    engine::Player player(std::make_unique<engine::SystemOutput>(), source.source());
    QSignalSpy ticks(&player, &engine::PlayerInterface::PositionTick);
    player.TrackFile("dc:30@8000");
    player.Play();
    QTRY_VERIFY(!ticks.isEmpty() && ticks.last()[0].toInt() >= 1);
    QVERIFY(later.start());
    QTRY_VERIFY_WITH_TIMEOUT(said.text().contains("mp3player: sound again: "), 2000);
    Recording recorder(later.address, own.filePath("player.raw"));
    QVERIFY(recorder.started);
    QTRY_VERIFY(std::ranges::count_if(recorder.samples(), [](float v) { return v > 0.1f; }) >=
                8000 / 2);
    const QStringList lines = said.text().split('\n', Qt::SkipEmptyParts).filter("mp3player:");
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains("sound output") && lines[0].contains("playing on without it"),
             qPrintable(lines[0]));
}

// What the server's mixers show: who plays, in which role, and the track,
// changed as the tracks change.
void TestPulseOutput::theStreamSaysWhatPlays() {
    engine::PulseAudioOutput output;
    output.Describe("Первая", "Группа");
    output.Open({44100, 2});
    auto inputs = [&] { return QString::fromUtf8(pactl(server, {"list", "sink-inputs"})); };
    QString listed = inputs();
    for (const char* line :
         {"media.role = \"music\"", "application.name = \"MP3 Player\"",
          "application.id = \"mp3player\"", "application.icon_name = \"mp3player\"",
          "media.title = \"Первая\"", "media.artist = \"Группа\""})
        QVERIFY2(listed.contains(QString::fromUtf8(line)), qPrintable(line + ("\n" + listed)));
    output.Describe("Second", "");
    QTRY_VERIFY(inputs().contains("media.title = \"Second\""));
    listed = inputs();
    QVERIFY2(!listed.contains("media.artist"), qPrintable(listed));
    QVERIFY(listed.contains("media.role = \"music\""));
}

// A call's stream of role "phone" starts: the server asks the music to make
// way, the player passes the request up, and, once the window has paused it,
// the call's end is passed up too.
void TestPulseOutput::corkRequestsReachTheWindow() {
    const QByteArray module = pactl(server, {"load-module", "module-role-cork"}).trimmed();
    QVERIFY(!module.isEmpty());
    fake::Source source;
    engine::Player player(std::make_unique<engine::PulseAudioOutput>(), source.source());
    QSignalSpy asked(&player, &engine::PlayerInterface::CorkRequested);
    QSignalSpy ticks(&player, &engine::PlayerInterface::PositionTick);
    player.TrackFile("tone:30");
    player.Play();
    QTRY_VERIFY(ticks.count() > 0);
    QProcess call;
    call.start("pacat", {"--server", server, "--playback", "--property=media.role=phone", "--raw",
                         "/dev/zero"});
    QVERIFY(call.waitForStarted());
    QTRY_COMPARE(asked.count(), 1);
    QCOMPARE(asked[0][0].toBool(), true);
    // What the window does: the server asks the end of the call only of a
    // stream that made way.
    player.Pause();
    QTRY_VERIFY(pactl(server, {"list", "sink-inputs"}).contains("Corked: yes"));
    QCOMPARE(asked.count(), 1);
    call.terminate();
    QVERIFY(call.waitForFinished());
    QTRY_COMPARE(asked.count(), 2);
    QCOMPARE(asked[1][0].toBool(), false);
    pactl(server, {"unload-module", QString::fromUtf8(module)});
}

namespace {

// The PulseAudio output, telling after each piece the player's thread hands
// it how far the sound heard is, and when that was.
class WatchedOutput : public engine::AudioOutput {
  public:
    void Open(const engine::AudioFormat& format) override { inner_.Open(format); }
    void Close() noexcept override { inner_.Close(); }
    std::size_t Play(const float* samples, std::size_t frames) override {
        const std::size_t taken = inner_.Play(samples, frames);
        handed_ += std::int64_t(taken);
        const std::int64_t heard = handed_ - inner_.Delay();
        {
            std::scoped_lock lock(mutex_);
            heard_ = heard;
            heardAt_.start();
        }
        if (onPlay) onPlay(handed_, heard);
        return taken;
    }
    std::int64_t Delay() const override { return inner_.Delay(); }
    double Pace() const override { return inner_.Pace(); }
    std::size_t Capacity() const override { return inner_.Capacity(); }
    std::size_t Room() const override { return inner_.Room(); }
    void Pause() noexcept override {
        noteCommand();
        inner_.Pause();
    }
    std::optional<std::size_t> Unqueue(std::size_t keep, bool fade) noexcept override {
        noteCommand();
        const auto dropped = inner_.Unqueue(keep, fade);
        if (dropped) handed_ -= std::int64_t(*dropped);
        return dropped;
    }
    void Describe(const std::string& title, const std::string& artist) noexcept override {
        inner_.Describe(title, artist);
    }
    void OnCorkRequest(std::function<void(bool)> handler) override {
        inner_.OnCorkRequest(std::move(handler));
    }
    // From any thread: the frame heard now, reckoned on from the last piece at 8 kHz.
    std::int64_t heardNow() const {
        std::scoped_lock lock(mutex_);
        return heardAt_.isValid() ? heard_ + heardAt_.nsecsElapsed() * 8000 / 1'000'000'000 : 0;
    }
    // Called on the player's thread after each piece with the frames handed
    // over and those of them heard; set before playback starts.
    std::function<void(std::int64_t handed, std::int64_t heard)> onPlay;
    // Once armed: the frame heard when the player first paused or cut.
    std::atomic<bool> armed{false};
    std::atomic<std::int64_t> heardAtCommand{-1};

  private:
    void noteCommand() noexcept {
        if (armed.exchange(false)) heardAtCommand = handed_ - inner_.Delay();
    }
    engine::PulseAudioOutput inner_;
    std::int64_t handed_ = 0;  // player's thread
    mutable std::mutex mutex_;
    std::int64_t heard_ = 0;
    QElapsedTimer heardAt_;
};

}  // namespace

void TestPulseOutput::commandsAtAJoinActOnTheTrackHeard_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("justQueued");  // else 80 ms before the join is heard
    QTest::addColumn<int>("target");       // the frame of the first track heard next
    for (const bool justQueued : {true, false}) {
        const char* moment = justQueued ? "the join just queued" : "80 ms before the join";
        QTest::addRow("seek, %s", moment) << "seek" << justQueued << 8000;
        QTest::addRow("pause, seek, resume, %s", moment)
            << "pause-seek-resume" << justQueued << 8000;
        QTest::addRow("Play while playing, %s", moment) << "play" << justQueued << 0;
    }
}

// "index:2" is followed by "dc:0.5", on the server's null sink at its own
// rate: what the monitor records is what the player handed over. Whatever of
// the next file the output and the server hold, the command acts on the
// first: it is heard from the frame asked to its end, and then the whole next
// file follows.
void TestPulseOutput::commandsAtAJoinActOnTheTrackHeard() {
    QFETCH(QString, action);
    QFETCH(bool, justQueued);
    QFETCH(int, target);
    constexpr std::int64_t kFirst = 2 * 8000, kNext = 8000 / 2;
    // 80 ms: more than the sink's device takes ahead of what is heard, even
    // once the server has raised it on a slow machine, and far less than the
    // server holds. On a busy machine a command meant for then may reach the
    // player only once the join was heard: that round proves nothing, and it
    // is played again.
    for (int round = 1;; ++round) {
        Recording recorder(server, dir.filePath("commands-at-a-join.raw"));
        QVERIFY(recorder.started);
        fake::Source source;
        auto output = std::make_unique<WatchedOutput>();
        WatchedOutput* watched = output.get();
        engine::Player player(std::move(output), source.source());
        QSignalSpy advanced(&player, &engine::PlayerInterface::TrackAdvanced);
        QSignalSpy ended(&player, &engine::PlayerInterface::TrackEnded);
        // As the window does at the end of its list: nothing follows.
        QObject::connect(&player, &engine::PlayerInterface::TrackAdvanced,
                         [&] { player.NextTrackFile(""); });
        qint32 seconds = target / 8000;
        auto command = [&] {
            watched->armed = true;
            if (action == "seek") player.Seek(seconds);
            if (action == "play") player.Play();
            if (action == "pause-seek-resume") player.Pause();
        };
        std::atomic<bool> queued{false};
        std::atomic<std::int64_t> heardWhenQueued{-1};
        watched->onPlay = [&](std::int64_t handed, std::int64_t heard) {
            if (handed <= kFirst || queued.exchange(true)) return;
            heardWhenQueued = heard;
            // The player is commanded from its owner's thread, as the window does.
            if (justQueued) QMetaObject::invokeMethod(&player, command, Qt::QueuedConnection);
        };
        player.TrackFile("index:2");
        player.Play();
        player.NextTrackFile("dc:0.5");
        QTRY_VERIFY_WITH_TIMEOUT(queued, 5000);
        // The server holds far more than 80 ms: the join is queued before then.
        QVERIFY2(heardWhenQueued < kFirst - 8000 / 10,
                 qPrintable(QString::number(heardWhenQueued)));
        if (!justQueued) {
            QElapsedTimer waited;
            waited.start();
            while (watched->heardNow() < kFirst - 8000 * 80 / 1000 && waited.elapsed() < 5000)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            command();
        }
        QTRY_VERIFY_WITH_TIMEOUT(watched->heardAtCommand >= 0, 5000);
        // A pause or cut keeps a fade's worth of what is queued: one that
        // lands within a fade of the join, give or take the server's
        // reckoning, rightly fades out across it.
        constexpr std::int64_t kFadeAndReckoning = 8000 * (5 + 10) / 1000;
        const std::int64_t commanded = watched->heardAtCommand;
        if (commanded >= kFirst - kFadeAndReckoning) {
            QVERIFY2(round < 5, "the command came too late for the join in every round");
            qInfo("round %d: the command came %lld frames before the join", round,
                  static_cast<long long>(kFirst - commanded));
            continue;
        }
        const QString when = QString("commanded at frame %1; ").arg(commanded);
        if (action == "pause-seek-resume") {
            QVERIFY(!advanced.wait(300));  // paused in the first
            player.Seek(seconds);
            player.Play();
        }
        QVERIFY(ended.wait(5000));
        QCOMPARE(advanced.size(), 1);
        // The monitor hands on the end a little later.
        auto nextHeard = [&] {
            const std::vector<float> s = recorder.samples();
            std::int64_t n = 0;
            for (std::size_t i = 0; i + 1 < s.size(); i += 2)
                n += fake::frameOf(s[i], s[i + 1]) == fake::kModulus;
            return n;
        };
        QTRY_VERIFY(nextHeard() >= kNext - 1);
        QTest::qWait(100);
        recorder.stop();

        const std::vector<float> s = recorder.samples();
        const std::size_t total = s.size() / 2;
        auto frameAt = [&](std::size_t i) { return fake::frameOf(s[2 * i], s[2 * i + 1]); };
        // The next file, once, whole and unbroken.
        std::size_t join = 0;
        while (join < total && frameAt(join) != fake::kModulus) ++join;
        QVERIFY(join < total);
        std::size_t nextEnd = join;
        while (nextEnd < total && frameAt(nextEnd) == fake::kModulus) ++nextEnd;
        QVERIFY2(nextEnd - join >= std::size_t(kNext - 1) && nextEnd - join <= std::size_t(kNext),
                 qPrintable(when + QString("the next heard for %1 frames").arg(nextEnd - join)));
        for (std::size_t i = nextEnd; i < total; ++i) QVERIFY(frameAt(i) < 0);
        // Right before it, the first track's last frame, and before that frames
        // in order back to the one asked. Some of the first may be missing: after
        // a pause the monitor misses the first moments of the stream going on
        // (see above), and on a busy machine the server may have read on past
        // where a cut's rewrite begins.
        QCOMPARE(frameAt(join - 1), int((kFirst - 1) % fake::kModulus));
        std::size_t from = join - 1;
        while (from > 0 &&
               frameAt(from - 1) == (frameAt(from) + fake::kModulus - 1) % fake::kModulus)
            --from;
        const std::int64_t first = kFirst - std::int64_t(join - from);
        QVERIFY2(first >= target && first <= target + 8000 / 5,
                 qPrintable(when + QString("heard from frame %1").arg(first)));
        return;
    }
}

void TestPulseOutput::anAlbumOfManyRatesPlaysWithoutAGap_data() {
    QTest::addColumn<bool>("busy");
    QTest::newRow("an idle sink") << false;
    QTest::newRow("a busy sink") << true;
}

// Six continuous tones of a second, each of another rate or mode, named one
// after another as the window names them: one stream, no silence at any
// join, and each told as it is heard.
void TestPulseOutput::anAlbumOfManyRatesPlaysWithoutAGap() {
    QFETCH(bool, busy);
    const QStringList album{"tone:1@44100",  "tone:1@48000", "tone:1@48000m",
                            "tone:1@22050m", "tone:1@44100", "tone:1@32000"};
    std::optional<OtherStream> other;
    if (busy) {
        other.emplace(server);
        QTRY_VERIFY(other->playing());
    }
    Recording recorder(server, dir.filePath("album.raw"));
    QVERIFY(recorder.started);
    fake::Source source;
    engine::Player player(std::make_unique<engine::PulseAudioOutput>(), source.source());
    QSignalSpy ended(&player, &engine::PlayerInterface::TrackEnded);
    QElapsedTimer clock;
    QList<qint64> told;
    QObject::connect(&player, &engine::PlayerInterface::TrackAdvanced, &player, [&] {
        told << clock.elapsed();
        const qsizetype next = told.size() + 1;
        player.NextTrackFile(next < album.size() ? album[next] : QString());
    });
    clock.start();
    player.TrackFile(album[0]);
    player.NextTrackFile(album[1]);
    player.Play();
    QVERIFY(ended.wait(12000));
    QCOMPARE(told.size(), album.size() - 1);
    qDebug() << "joins told at" << told << "ms";
    // Each join is told a second after the one before: none waits on a device
    // set up again, nor on the next refill. (The first two are left out: while
    // a fresh stream settles on the server's sink, its timing may still move.)
    for (qsizetype i = 2; i < told.size(); ++i)
        QVERIFY2(std::abs(told[i] - told[i - 1] - 1000) <= 120,
                 qPrintable(QString("join %1 told %2 ms after the one before")
                                .arg(i + 1)
                                .arg(told[i] - told[i - 1])));
    QTest::qWait(300);  // the monitor hands on the end a little later
    recorder.stop();
    other.reset();

    // Every track heard whole: the album's length, within the fades at its ends.
    QVERIFY(playsAsOne(recorder.samples(), 6.0));
}

// A track started twenty times, each time from Stop, every other time on a
// new output and stream, and paused and resumed in the others: each start
// heard from the track's first frames, faded in, then every frame in order,
// with no silence between them but the pause's.
void TestPulseOutput::everyStartIsHeardWholeAndRunsOn() {
    constexpr int kStarts = 20;
    Recording recorder(server, dir.filePath("starts.raw"));
    QVERIFY(recorder.started);
    fake::Source source;
    std::unique_ptr<engine::Player> player;
    for (int i = 0; i < kStarts; ++i) {
        const bool fresh = i % 2 == 0;
        if (fresh)
            player = std::make_unique<engine::Player>(std::make_unique<engine::PulseAudioOutput>(),
                                                      source.source());
        QSignalSpy ended(player.get(), &engine::PlayerInterface::TrackEnded);
        player->TrackFile("index:0.6");
        player->Play();
        if (!fresh) {
            QTest::qWait(300);  // the pause comes in mid-track
            player->Pause();
            QTest::qWait(200);
            player->Play();
        }
        QVERIFY(ended.wait(5000));
        // The end is heard before the next start, so that the starts stand apart.
        QTest::qWait(150);
    }
    player.reset();
    QTest::qWait(100);
    recorder.stop();

    const std::vector<float> s = recorder.samples();
    const std::size_t frames = s.size() / 2;
    QStringList faults;
    int starts = 0, pauses = 0;
    int last = -1;  // the index frame heard last in this start
    std::size_t lastAt = 0;
    bool paused = false;  // this start's pause has been heard
    for (std::size_t f = 0; f < frames; ++f) {
        // Frames at the very edge of a fade are too faint to be read exactly.
        if (s[2 * f + 1] < 0.02f * fake::kIndexRight) continue;
        const int frame = fake::frameOf(s[2 * f], s[2 * f + 1]);
        if (last < 0 || frame < last) {
            ++starts;
            paused = false;
            // The fade-in starts from silence: its first frame or two are zero.
            if (frame > 2) faults << QString("start %1 heard from frame %2").arg(starts).arg(frame);
        } else if (f - lastAt > 8000 / 10 && starts % 2 == 0 && !paused) {
            // The pause: its fades meet at silence, a frame or two of zeros.
            paused = true;
            ++pauses;
            if (frame - last > 3)
                faults << QString("start %1: frames %2 to %3 missing at the pause")
                              .arg(starts)
                              .arg(last + 1)
                              .arg(frame - 1);
        } else if (frame != last + 1) {
            faults << QString("start %1: frames %2 to %3 missing")
                          .arg(starts)
                          .arg(last + 1)
                          .arg(frame - 1);
        } else if (f - lastAt > 8000 / 100) {
            faults << QString("start %1: %2 ms of silence after frame %3")
                          .arg(starts)
                          .arg((f - lastAt) * 1000 / 8000)
                          .arg(last);
        }
        last = frame;
        lastAt = f;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    QCOMPARE(starts, kStarts);
    QCOMPARE(pauses, kStarts / 2);
}

// A track of 40 ms between two others, far shorter than what the output
// holds: what follows it is named ahead, as the window does when asked, and
// the three play as one, the rate changing after the short one.
void TestPulseOutput::aShortTrackBetweenTwoIsJoinedWithoutAGap() {
    const QStringList album{"tone:1@44100", "tone:0.04@44100", "tone:1@48000"};
    Recording recorder(server, dir.filePath("short.raw"));
    QVERIFY(recorder.started);
    fake::Source source;
    engine::Player player(std::make_unique<engine::PulseAudioOutput>(), source.source());
    QSignalSpy ended(&player, &engine::PlayerInterface::TrackEnded);
    auto after = [&](const QString& path) {
        const qsizetype i = album.indexOf(path);
        return i >= 0 && i + 1 < album.size() ? album[i + 1] : QString();
    };
    QObject::connect(&player, &engine::PlayerInterface::TrackAdvanced, &player,
                     [&](const QString& path) { player.NextTrackFile(after(path)); });
    QObject::connect(&player, &engine::PlayerInterface::FollowingWanted, &player,
                     [&](const QString& path) { player.FollowingTrackFile(path, after(path)); });
    player.TrackFile(album[0]);
    player.NextTrackFile(album[1]);
    player.Play();
    QVERIFY(ended.wait(8000));
    QTest::qWait(300);  // the monitor hands on the end a little later
    recorder.stop();

    QVERIFY(playsAsOne(recorder.samples(), 2.04));
}

void TestPulseOutput::theEndHandedOverAnswersTheTransport_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("pause, resume") << "pause";
    QTest::newRow("stop") << "stop";
}

// A short track is handed over whole at once, and the queues hold its end
// for a while: a command meanwhile acts on what is heard. A pause holds it
// there and the resume plays the rest, once; a stop ends the sound.
void TestPulseOutput::theEndHandedOverAnswersTheTransport() {
    QFETCH(QString, action);
    constexpr std::int64_t kFrames = 8000 * 3 / 10, kAt = kFrames / 3;
    OtherStream other(server);
    QTRY_VERIFY(other.playing());
    Recording recorder(server, dir.filePath("end-handed.raw"));
    QVERIFY(recorder.started);
    fake::Source source;
    auto output = std::make_unique<WatchedOutput>();
    WatchedOutput* watched = output.get();
    std::atomic<std::int64_t> handed{0};
    watched->onPlay = [&](std::int64_t all, std::int64_t) { handed = all; };
    engine::Player player(std::move(output), source.source());
    QSignalSpy ended(&player, &engine::PlayerInterface::TrackEnded);
    player.TrackFile("index:0.3");
    player.Play();
    // The last frame the monitor has handed on.
    auto lastHeard = [&] {
        const std::vector<float> s = recorder.samples();
        for (std::size_t f = s.size() / 2; f-- > 0;)
            if (s[2 * f + 1] >= 0.02f * fake::kIndexRight)
                return fake::frameOf(s[2 * f], s[2 * f + 1]);
        return -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lastHeard() >= kAt, 5000);
    QCOMPARE(handed.load(), kFrames);  // all of it, end fade and all
    const int atCommand = lastHeard();
    QVERIFY(atCommand < kFrames - 8000 / 10);
    if (action == "pause") {
        player.Pause();
        QVERIFY(!ended.wait(400));
        player.Play();
        QVERIFY(ended.wait(5000));
    } else {
        player.Stop();
    }
    QTest::qWait(400);  // the monitor hands on the end a little later
    recorder.stop();

    const std::vector<float> s = recorder.samples();
    std::vector<int> heard;
    for (std::size_t f = 0; f + 1 < s.size(); f += 2)
        if (s[f + 1] >= 0.02f * fake::kIndexRight) heard.push_back(fake::frameOf(s[f], s[f + 1]));
    QVERIFY(!heard.empty());
    // In order, each once: the frames at the faint edges of fades aside.
    int missing = 0;
    for (std::size_t i = 1; i < heard.size(); ++i) {
        QVERIFY2(heard[i] > heard[i - 1],
                 qPrintable(QString("frame %1 after %2").arg(heard[i]).arg(heard[i - 1])));
        missing += heard[i] - heard[i - 1] - 1;
    }
    QVERIFY(heard.front() <= 2);
    if (action == "pause") {
        QVERIFY2(missing <= 3, qPrintable(QString::number(missing)));
        QVERIFY(heard.back() >= kFrames - 3);
    } else {
        // Stopped within a fade and the time the command takes to arrive.
        QVERIFY2(heard.back() < atCommand + 8000 / 10,
                 qPrintable(QString("%1 after %2").arg(heard.back()).arg(atCommand)));
    }
}

void TestPulseOutput::noServerIsNamedWithTheReason_data() {
    QTest::addColumn<bool>("listening");
    QTest::newRow("nothing at the address") << false;
    QTest::newRow("a server that never answers") << true;
}

void TestPulseOutput::noServerIsNamedWithTheReason() {
    QFETCH(bool, listening);
    const QString path = dir.filePath(listening ? "mute" : "none");
    std::optional<MuteServer> mute;
    if (listening) QVERIFY(mute.emplace(path).listening);
    qputenv("PULSE_SERVER", ("unix:" + path).toLocal8Bit());
    engine::PulseAudioOutput output;
    try {
        output.Open({44100, 2});
        QFAIL("opened a stream with no server");
    } catch (const engine::OutputError& e) {
        const QString why = e.what();
        QVERIFY2(why.startsWith("PulseAudio could not reach a server: "), e.what());
        QVERIFY2(why.contains(listening ? "did not answer" : "refused"), e.what());
    }
    // The next Open tries again, and finds the server now there.
    qputenv("PULSE_SERVER", server.toLocal8Bit());
    output.Open({44100, 2});
    const float frame[2] = {0.25f, 0.25f};
    QCOMPARE(output.Play(frame, 1), std::size_t(1));
}

void TestPulseOutput::sdlDriverAskedForIsUsedInstead() {
    engine::SystemOutput output;
    output.Open({44100, 2});
    QCOMPARE(output.name(), std::string("PulseAudio"));
    qputenv("SDL_AUDIODRIVER", "dummy");
    output.Open({22050, 2});
    QCOMPARE(output.name(), std::string("SDL"));
}

QTEST_GUILESS_MAIN(TestPulseOutput)
#include "tst_pulse_output.moc"
