// The whole engine on real files: libmpg123, TagLib and SDL's disk driver,
// which writes exactly what the device is handed.
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>

#include "SoundFiles.h"
#include "StderrCapture.h"
#include "engine/Player.h"
#include "engine/output/NullAudioOutput.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 1.5;

}  // namespace

class TestPlayerE2e : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init() { qputenv("SDL_DISKAUDIOFILE", dir.filePath("heard.raw").toLocal8Bit()); }
    void playsTheToneThroughTheDevice();
    void badFilesAreRefusedAndTheNextPlays_data();
    void badFilesAreRefusedAndTheNextPlays();
    void aFileCutShortWhilePlayingStopsWhereItEnds();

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
    const auto s = readFloats(dir.filePath("heard.raw"));
    std::vector<float> heard;
    for (std::size_t i = 0; i + 1 < s.size();) {
        std::size_t run = i;
        while (run + 1 < s.size() && s[run] == 0.0f && s[run + 1] == 0.0f) run += 2;
        if (run - i < 2 * 16)
            heard.insert(heard.end(), s.begin() + std::ptrdiff_t(i),
                         s.begin() + std::ptrdiff_t(std::max(run, i + 2)));
        i = std::max(run, i + 2);
    }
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

QTEST_GUILESS_MAIN(TestPlayerE2e)
#include "tst_player_e2e.moc"
