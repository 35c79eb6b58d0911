// SPDX-License-Identifier: GPL-3.0-or-later
// The libmpg123 decoder on fixtures made with sox and lame at test time: exact
// lengths, stream figures, seeks exact to the sample, damaged and foreign files.
#include <sys/stat.h>

#include <QFile>
#include <QTest>
#include <cmath>
#include <vector>

#include "Fixtures.h"
#include "engine/decode/Decoder.h"

using engine::DecodeError;
using engine::openDecoder;

namespace {

// Checks the decoder against files whose true length is known, because sox made the source and
// lame encoded it. initTestCase makes the basic files once in fx_, and the later _data functions
// cut, pad or join them, so the file names tie the tests together. Most tests open a decoder, take
// its length and format, then use decodeAll to run to the end and compare the count or the
// samples. Seeks are judged against such a straight decode from a second decoder.
std::vector<float> decodeAll(engine::Decoder& d) {
    std::vector<float> all;
    std::vector<float> chunk(4096 * 2);
    const auto ch = std::size_t(d.format().channels);
    while (const std::size_t n = d.read(chunk.data(), chunk.size() / ch))
        all.insert(all.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(n * ch));
    return all;
}

// Here n counts single floats, not frames, so callers multiply by the channel count; both arrays
// must hold at least n.
float maxDifference(const float* a, const float* b, std::size_t n) {
    float worst = 0;
    for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}  // namespace

// Qt Test calls initTestCase first, then each test once per row that its _data function adds.
class TestDecoder : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void lengthAndFormat_data();
    void lengthAndFormat();
    void seekIsExact_data();
    void seekIsExact();
    void damagedFilesStillPlay_data();
    void damagedFilesStillPlay();
    void refusedWithAReason_data();
    void refusedWithAReason();
    void formatChangeMidStream();
    void bitrateOfTheFramesFound_data();
    void bitrateOfTheFramesFound();

  private:
    // One folder for the whole run: files written by one function stay there for later ones until
    // the test object goes.
    Fixtures fx_;
};

void TestDecoder::initTestCase() {
    const QString st44 = fx_.wav("st44.wav", 44100, 2);
    fx_.mp3("cbr128.mp3", st44, {"--cbr", "-b", "128"});
    fx_.mp3("vbr.mp3", st44, {"-V", "2"});
    // lame's -t leaves out the info frame, so this file carries neither a frame count nor the
    // encoder's delay and padding.
    fx_.mp3("vbr-noheader.mp3", st44, {"-V", "2", "-t"});
    fx_.mp3("free.mp3", st44, {"--freeformat", "-b", "400"});
    fx_.mp3("mono44.mp3", fx_.wav("mono44.wav", 44100, 1), {"--cbr", "-b", "64", "-m", "m"});
    fx_.mp3("st48.mp3", fx_.wav("st48.wav", 48000, 2), {"--cbr", "-b", "320"});
    fx_.mp3("mpeg2.mp3", fx_.wav("st22.wav", 22050, 2), {"-V", "4"});
    fx_.mp3("mpeg25.mp3", fx_.wav("mono11.wav", 11025, 1), {"--cbr", "-b", "32", "-m", "m"});
    fx_.mp3("mpeg2-noheader.mp3", fx_.wav("mono16.wav", 16000, 1), {"-V", "5", "-t", "-m", "m"});
    // One check covers all the calls above, since Fixtures keeps an error until asked. A failure
    // here makes Qt Test skip the remaining tests.
    QVERIFY2(fx_.ok(), qPrintable(fx_.error()));
}

void TestDecoder::lengthAndFormat_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("gapless");  // a LAME tag gives delay and padding
    QTest::addColumn<bool>("vbr");
    QTest::addColumn<int>("nominalKbps");  // 0: compare with the file's average
    QTest::newRow("MPEG-1 CBR") << "cbr128.mp3" << 44100 << 2 << true << false << 128;
    QTest::newRow("MPEG-1 VBR, Xing") << "vbr.mp3" << 44100 << 2 << true << true << 0;
    QTest::newRow("MPEG-1 VBR, no header")
        << "vbr-noheader.mp3" << 44100 << 2 << false << true << 0;
    QTest::newRow("free format") << "free.mp3" << 44100 << 2 << true << false << 0;
    QTest::newRow("mono") << "mono44.mp3" << 44100 << 1 << true << false << 64;
    QTest::newRow("48 kHz") << "st48.mp3" << 48000 << 2 << true << false << 320;
    QTest::newRow("MPEG-2 VBR") << "mpeg2.mp3" << 22050 << 2 << true << true << 0;
    QTest::newRow("MPEG-2.5 mono") << "mpeg25.mp3" << 11025 << 1 << true << false << 32;
    QTest::newRow("MPEG-2 VBR, no header")
        << "mpeg2-noheader.mp3" << 16000 << 1 << false << true << 0;
}

void TestDecoder::lengthAndFormat() {
    QFETCH(QString, file);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, gapless);
    QFETCH(bool, vbr);
    QFETCH(int, nominalKbps);
    auto d = openDecoder(fx_.path(file).toStdString());
    const std::int64_t length = d->lengthFrames();
    // The 3 is the default `seconds` of Fixtures::wav, which initTestCase relies on; at 44100 Hz
    // this is 132300.
    const std::int64_t source = 3 * rate;  // samples sox wrote
    // With the LAME tag the length must match the source exactly. Without it, the length must be
    // longer, by less than three MPEG-1 frames: at 16000 Hz, more than 48000 and less than 51456.
    if (gapless)
        QCOMPARE(length, source);
    else  // without a LAME tag the encoder's delay and padding stay in
        QVERIFY2(length > source && length < source + 3 * 1152,
                 qPrintable(QString::number(length)));
    QCOMPARE(d->format().sampleRate, rate);
    QCOMPARE(d->format().channels, channels);
    QCOMPARE(d->format().vbr, vbr);
    // An average near the file's bytes over its time, not the first frame's rate.
    const int average = int(QFile(fx_.path(file)).size() * 8 * rate / length / 1000);
    // VBR and free-format rows have no nominal figure and use the average computed from the file.
    const int expectKbps = nominalKbps ? nominalKbps : average;
    // A tenth either way, in whole numbers: 128 allows 116 to 140, and 32 allows 29 to 35.
    QVERIFY2(
        std::abs(d->format().bitrateKbps - expectKbps) <= expectKbps / 10,
        qPrintable(
            QString("%1 kbit/s, expected about %2").arg(d->format().bitrateKbps).arg(expectKbps)));
    const auto samples = decodeAll(*d);
    // decodeAll returns interleaved floats, so a stereo file gives two for each frame of length.
    QCOMPARE(std::int64_t(samples.size()), length * channels);
    QCOMPARE(d->tellFrame(), length);
    // The fixtures are sines lowered by 6 dB, which peak near 0.5, so 0.2 leaves room for what the
    // encoder changes.
    QVERIFY(*std::max_element(samples.begin(), samples.end()) > 0.2f);  // sound, not silence
}

void TestDecoder::seekIsExact_data() {
    QTest::addColumn<QString>("file");
    for (const char* f : {"cbr128.mp3", "vbr.mp3", "vbr-noheader.mp3", "mpeg2.mp3", "mpeg25.mp3"})
        QTest::newRow(f) << QString(f);
}

// The reference comes from a separate decoder that never seeks, while all targets run on one
// decoder, so each seek starts from wherever the last read stopped.
void TestDecoder::seekIsExact() {
    QFETCH(QString, file);
    const std::string path = fx_.path(file).toStdString();
    auto straight = openDecoder(path);
    const auto all = decodeAll(*straight);
    const auto ch = std::size_t(straight->format().channels);
    const std::int64_t length = std::int64_t(all.size() / ch);
    auto d = openDecoder(path);
    std::vector<float> got(2000 * ch);
    // Backwards and forwards, frame edges, the last sample, the end and past it.
    for (std::int64_t target : {length / 2, std::int64_t(1), std::int64_t(1151), std::int64_t(1152),
                                length - 1, std::int64_t(0), length / 3 + 7, length, length + 99}) {
        d->seekFrame(target);
        // A target past the end is expected to stop at the end: length + 99 lands on length.
        const std::int64_t landed = std::min(target, length);
        QCOMPARE(d->tellFrame(), landed);
        const std::size_t n = d->read(got.data(), 2000);
        // Near the end the read comes up short: 1 frame from length - 1, and 0 from length itself.
        QCOMPARE(std::int64_t(n), std::min<std::int64_t>(2000, length - landed));
        const float diff =
            maxDifference(got.data(), all.data() + landed * std::int64_t(ch), n * ch);
        // The two decodes may differ by tiny rounding, but a landing even one sample off in a sine
        // would exceed this.
        QVERIFY2(diff < 1e-4f, qPrintable(QString("at %1: off by %2").arg(target).arg(diff)));
    }
}

void TestDecoder::damagedFilesStillPlay_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("minFrames");  // at least this much sound survives
    const QByteArray cbr = fx_.read("cbr128.mp3");
    const QByteArray vbr = fx_.read("vbr-noheader.mp3");
    // A 128 kbit/s frame at 44100 Hz takes about 418 bytes, so losing 200 damages the last frame
    // and leaves the earlier ones whole.
    fx_.write("truncated.mp3", cbr.left(cbr.size() - 200));
    fx_.write("junk-first.mp3", QByteArray(5000, 'x') + cbr);
    fx_.write("junk-first-vbr.mp3",
              QByteArray("garbage, not a frame") + QByteArray(3000, '\0') + vbr);
    QByteArray broken = vbr;
    // Overwrites 1500 bytes from the middle on with a fixed pattern, the same on each run. Frames
    // there lose their headers, so the decoder has to find its way back to the frames that follow.
    for (int i = 0; i < 1500; ++i) broken[broken.size() / 2 + i] = char(i * 37);
    fx_.write("broken-chain.mp3", broken);
    for (const char* name : {"seek-ends-early.mp3"}) {
        QFile found(QStringLiteral(FUZZ_FOUND_DIR "/") + name);
        QVERIFY(found.open(QIODevice::ReadOnly));
        // Copied into the fixture folder so that this row, like the others, can be looked up by
        // its bare name.
        fx_.write(name, found.readAll());
    }
    QTest::newRow("truncated last frame") << "truncated.mp3" << 3 * 44100 - 2 * 1152;
    QTest::newRow("junk before the first frame") << "junk-first.mp3" << 3 * 44100;
    QTest::newRow("junk before a headerless VBR") << "junk-first-vbr.mp3" << 3 * 44100;
    // Two of the three seconds must survive the damage in the middle.
    QTest::newRow("broken frame chain") << "broken-chain.mp3" << 2 * 44100;
    // Found by fuzzing: decoding on from the seek point ends before the middle.
    QTest::newRow("a resync that goes another way after a seek") << "seek-ends-early.mp3" << 6000;
}

void TestDecoder::damagedFilesStillPlay() {
    QFETCH(QString, file);
    QFETCH(int, minFrames);
    auto d = openDecoder(fx_.path(file).toStdString());
    const std::int64_t length = d->lengthFrames();
    QVERIFY2(length >= minFrames, qPrintable(QString::number(length)));
    const auto all = decodeAll(*d);
    // Even for a damaged file, the length announced before decoding must be exactly what decoding
    // then delivers.
    QCOMPARE(std::int64_t(all.size()) / d->format().channels, length);
    // Only the reported position is checked here; the samples after a seek are not compared.
    for (const std::int64_t target : {length / 2, std::int64_t(0)}) {
        d->seekFrame(target);
        QCOMPARE(d->tellFrame(), target);
    }
}

void TestDecoder::refusedWithAReason_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    fx_.write("empty.mp3", {});
    fx_.write("text.mp3", QByteArray("This is a text file, not a song.\n").repeated(200));
    QByteArray noise(300000, '\0');
    // The seed is fixed, so the noise is identical in each run and a failure can be repeated.
    quint32 x = 2463534242u;  // xorshift: every byte value, sync words included
    for (char& c : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x >> 24);
    }
    fx_.write("noise.mp3", noise);
    // Opening a pipe for reading normally waits for a writer, and none exists here, so a decoder
    // that simply opened it would hang the test.
    QVERIFY(::mkfifo(fx_.path("pipe.mp3").toLocal8Bit().constData(), 0600) == 0);
    QTest::newRow("no such file") << "missing.mp3"
                                  << "no such file";
    QTest::newRow("a named pipe, which must not block") << "pipe.mp3"
                                                        << "not a regular file";
    QTest::newRow("a folder") << ""
                              << "folder";
    QTest::newRow("empty") << "empty.mp3"
                           << "empty file";
    QTest::newRow("text") << "text.mp3"
                          << "not an MPEG audio file";
    QTest::newRow("noise") << "noise.mp3"
                           << "not an MPEG audio file";
}

void TestDecoder::refusedWithAReason() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    const std::string path = fx_.path(file).toStdString();
    try {
        openDecoder(path);
        // Reached only when nothing was thrown. An exception of another type is not caught below,
        // so it fails the test as well.
        QFAIL("opened");
    } catch (const DecodeError& e) {
        const QString message = e.what();
        // The message has to name the file as well as give the reason, so that a user with many
        // files can tell which one was refused.
        QVERIFY2(message.contains(QString::fromStdString(path)), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }
}

// Two streams of different rate and channel count glued together: the output
// keeps the first one's format and never reports more than it gives.
void TestDecoder::formatChangeMidStream() {
    const QString glued = fx_.write("glued.mp3", fx_.read("cbr128.mp3") + fx_.read("mpeg25.mp3"));
    auto d = openDecoder(glued.toStdString());
    QCOMPARE(d->format().sampleRate, 44100);
    QCOMPARE(d->format().channels, 2);
    const std::int64_t length = d->lengthFrames();
    const auto all = decodeAll(*d);
    // Dividing by 2 turns floats into stereo frames. The first stream's three seconds must all be
    // there.
    QVERIFY(std::int64_t(all.size() / 2) >= 3 * 44100);
    // Unlike in the other tests, the length is an upper limit here and need not be reached.
    QVERIFY(std::int64_t(all.size() / 2) <= length);
    // Asked again after the second stream has been decoded, to show that its 11025 Hz did not
    // replace the first rate.
    QCOMPARE(d->format().sampleRate, 44100);
}

void TestDecoder::bitrateOfTheFramesFound_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kbps");
    const QByteArray cbr = fx_.read("cbr128.mp3");
    const QByteArray vbr = fx_.read("vbr.mp3");
    // Three seconds at 128 kbit/s are about 48000 bytes; an average taken from the file size with
    // these zeros would come out near 8500 kbit/s.
    fx_.write("cbr-zeros.mp3", cbr + QByteArray(3 << 20, '\0'));
    fx_.write("vbr-zeros.mp3", vbr + QByteArray(1 << 20, '\0'));
    // Less than half a frame: it begins with a valid header, but the rest of its data is absent.
    fx_.write("cbr-cut.mp3", cbr + cbr.left(200));
    auto clean = openDecoder(fx_.path("vbr.mp3").toStdString());
    // The length is asked for before the bitrate, in the same order as in the test, so that both
    // figures are taken at the same point.
    clean->lengthFrames();
    const int vbrKbps = clean->format().bitrateKbps;
    QTest::newRow("CBR, 3 MiB of zeros after the frames") << fx_.path("cbr-zeros.mp3") << 128;
    QTest::newRow("CBR, a cut-off frame after the last") << fx_.path("cbr-cut.mp3") << 128;
    QTest::newRow("VBR, 1 MiB of zeros after the frames") << fx_.path("vbr-zeros.mp3") << vbrKbps;
    // This file lies outside the fixture folder, which is why the rows of this test hold full
    // paths.
    QTest::newRow("112 kbit/s, ghost data after the last frame")
        << QStringLiteral(MP3PLAYER_CORPUS_DIR
                          "/files/Zeugma440+atldotnet/ATL.unit-test/Resources/MP3/"
                          "ghost_data_after_last_frame.mp3")
        << 112;
}

// The average comes from the frames, not from the file's size.
void TestDecoder::bitrateOfTheFramesFound() {
    QFETCH(QString, file);
    QFETCH(int, kbps);
    // Skips just the row whose file is absent; the rows made from fixtures still run.
    if (!QFile::exists(file)) QSKIP("no corpus folder");
    auto d = openDecoder(file.toStdString());
    d->lengthFrames();
    // Much tighter than the tenth allowed in lengthAndFormat, as the damaged copies hold the same
    // whole frames as the clean file.
    QVERIFY2(std::abs(d->format().bitrateKbps - kbps) <= 1,
             qPrintable(QString("%1 kbit/s, expected %2").arg(d->format().bitrateKbps).arg(kbps)));
}

QTEST_GUILESS_MAIN(TestDecoder)
#include "tst_decoder.moc"
