// The PulseAudio output against a private server whose null sink takes sound
// at a real device's pace; its monitor records exactly what the sink played.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "SoundFiles.h"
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
    void noServerIsNamedWithTheReason_data();
    void noServerIsNamedWithTheReason();
    void sdlDriverAskedForIsUsedInstead();

  private:
    QTemporaryDir dir;
    QProcess daemon;
    QString server;
};

void TestPulseOutput::initTestCase() {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
        QStandardPaths::findExecutable("parec").isEmpty())
        QSKIP("needs pulseaudio and parec (pulseaudio-utils)");
    QVERIFY(dir.isValid());
    server = "unix:" + dir.filePath("native");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("HOME", dir.path());
    daemon.setProcessEnvironment(env);
    // Float at the sink's own rate: nothing converts, so samples arrive unchanged.
    daemon.start(
        "pulseaudio",
        {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
         "--load=module-null-sink sink_name=t format=float32le rate=8000 channels=2",
         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + dir.filePath("native"),
         "--log-target=file:" + dir.filePath("pulse.log")});
    QVERIFY(daemon.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!pactl(server, {"info"}).isEmpty(), 10000);
}

void TestPulseOutput::cleanupTestCase() {
    daemon.terminate();
    daemon.waitForFinished();
}

void TestPulseOutput::theSinkPlaysWhatWasGivenInOrderAcrossAPause() {
    std::vector<float> sent;
    for (int i = 1; i <= 6000; ++i)
        sent.insert(sent.end(), {float(i) / 6000.0f, -float(i) / 6000.0f});
    QProcess recorder;
    recorder.start("parec",
                   {"--server", server, "--device=t.monitor", "--format=float32le", "--rate=8000",
                    "--channels=2", "--raw", "--latency-msec=20", dir.filePath("heard.raw")});
    QVERIFY(recorder.waitForStarted());
    QTRY_VERIFY(pactl(server, {"list", "short", "source-outputs"}).trimmed().size() > 0);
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

    recorder.terminate();
    QVERIFY(recorder.waitForFinished());
    auto heard = readFloats(dir.filePath("heard.raw"));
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
    QProcess recorder;
    recorder.start("parec",
                   {"--server", server, "--device=t.monitor", "--format=float32le", "--rate=8000",
                    "--channels=2", "--raw", "--latency-msec=20", dir.filePath("cut.raw")});
    QVERIFY(recorder.waitForStarted());
    QTRY_VERIFY(pactl(server, {"list", "short", "source-outputs"}).trimmed().size() > 0);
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
    recorder.terminate();
    QVERIFY(recorder.waitForFinished());
    std::vector<float> heard = readFloats(dir.filePath("cut.raw"));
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
    // The last 5 ms fade to silence.
    QVERIFY(gains.back() < 0.05f);
    for (std::size_t i = gains.size() - 39; i < gains.size(); ++i) QVERIFY(gains[i] < gains[i - 1]);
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
