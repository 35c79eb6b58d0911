// SPDX-License-Identifier: GPL-3.0-or-later
// Every file of the real-world corpus through the decoder and the tag reader:
// open, length, decode to the end, a seek; no crash, no hang, and the length,
// rate, channels, title and artist against what the source projects' tests
// expect. Skipped when the corpus folder is absent.
//
// Where the sources disagree about a length, we follow the audio that plays:
// the frames present, encoder delay and padding (from the LAME tag) removed.
// An expectation that counts the delay and padding (tinytag, music-metadata,
// TagLib mostly do), or that repeats a VBR header's or bitrate estimate's claim
// for a file that holds fewer frames, is a disagreement of the source's making;
// such rows are listed with that reason and do not fail the test. So do files
// that the mpg123 program finds no stream in either (a parser's figures against
// two decoders), and the few limits of libmpg123 on damaged files named in
// CorpusChecks.cpp. Any other disagreement fails the test, as do a crash, a
// hang, a refusal that does not name the file, a file without audio taken for
// audio, a length that decoding does not reach, and a seek that lands wrong.
#include <QDir>
#include <QMap>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "CorpusChecks.h"
#include "CorpusManifest.h"
#include "engine/decode/Decoder.h"
#include "engine/tags/TagReader.h"

using Row = CorpusManifest::Row;

namespace {

using Outcome = CorpusOutcome;

// Decodes to the end, keeping the 1000 frames from the middle on; then seeks to
// the middle and compares what comes out with them.
void decodeAndSeek(engine::Decoder& d, Outcome& o) {
    o.length = d.lengthFrames();
    o.rate = d.format().sampleRate;
    o.channels = d.format().channels;
    const auto ch = std::size_t(o.channels);
    const std::int64_t target = o.length / 2;
    std::vector<float> buf(8192 * ch), middle;
    const std::int64_t cap = o.length + o.rate * 60;  // a stream that never ends is a fault
    while (const std::size_t n = d.read(buf.data(), 8192)) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t at = o.decoded + std::int64_t(i);
            if (at >= target && at < target + 1000)
                middle.insert(middle.end(), buf.begin() + std::ptrdiff_t(i * ch),
                              buf.begin() + std::ptrdiff_t((i + 1) * ch));
        }
        o.decoded += std::int64_t(n);
        if (o.decoded > cap) break;
    }
    d.seekFrame(target);
    const std::size_t n = d.tellFrame() == target ? d.read(buf.data(), 1000) : 0;
    float diff = 0;
    for (std::size_t i = 0; i < std::min(n * ch, middle.size()); ++i)
        diff = std::max(diff, std::abs(buf[i] - middle[i]));
    if (d.tellFrame() != target + std::int64_t(n) || n * ch != middle.size() || diff > 1e-4f)
        o.seekProblem =
            QString("a seek to %1 gave %2 frames from %3, off by %4 from a straight decode")
                .arg(target)
                .arg(n)
                .arg(d.tellFrame() - std::int64_t(n))
                .arg(diff);
}

Outcome probe(const QString& path) {
    Outcome o;
    o.tags = engine::readTags(path);
    try {
        auto d = engine::openDecoder(path.toStdString());
        o.opened = true;
        decodeAndSeek(*d, o);
    } catch (const engine::DecodeError& e) {
        o.error = QString::fromUtf8(e.what());
    }
    return o;
}

}  // namespace

class TestCorpus : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void everyFile();

  private:
    void runAll();
    QStringList report();

    QString folder_ = QStringLiteral(MP3PLAYER_CORPUS_DIR);
    QList<Row> rows_;
    std::vector<Outcome> outcomes_;
};

void TestCorpus::initTestCase() {
    if (!QDir(folder_).exists()) QSKIP("no corpus folder");
    rows_ = CorpusManifest::read(folder_);
    QVERIFY2(!rows_.isEmpty(), qPrintable(folder_ + "/manifest.tsv cannot be read"));
    runAll();
}

// Runs the files on all cores; a file that takes more than the deadline is a hang.
void TestCorpus::runAll() {
    outcomes_.assign(std::size_t(rows_.size()), {});
    std::atomic<std::size_t> next{0};
    std::mutex m;
    std::condition_variable cv;
    std::size_t finished = 0;
    const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < outcomes_.size();) {
                Outcome o = probe(folder_ + "/" + rows_[qsizetype(i)].value("path"));
                o.done = true;
                std::scoped_lock lock(m);
                outcomes_[i] = std::move(o);
                ++finished;
                cv.notify_all();
            }
        });
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(60),
                     [&] { return finished == outcomes_.size(); })) {
        for (std::size_t i = 0; i < outcomes_.size(); ++i)
            if (!outcomes_[i].done)
                qWarning() << "still running:" << rows_[qsizetype(i)].value("path");
        qFatal("corpus: files still running after 60 s (a hang)");
    }
    lock.unlock();
    for (auto& t : pool) t.join();
}

void TestCorpus::everyFile() {
    QStringList faults;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const Outcome& o = outcomes_[std::size_t(i)];
        const QString path = row.value("path");
        if (!o.opened && !o.error.contains(folder_ + "/" + path))
            faults << path + ": refused without naming the file: " + o.error;
        if (o.opened && mustBeRefused(row))
            faults << path + ": taken for audio, but " + row.value("kinds");
        if (o.opened && o.decoded != o.length)
            faults << path +
                          QString(": length %1 but %2 frames decoded").arg(o.length).arg(o.decoded);
        if (!o.seekProblem.isEmpty()) faults << path + ": " + o.seekProblem;
    }
    const QStringList unexplained = report();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY2(unexplained.isEmpty(),
             qPrintable("disagreements without a decided reason:\n" + unexplained.join('\n')));
}

// Prints the agreement table, the disagreements by reason and one by one;
// returns those without a decided reason.
QStringList TestCorpus::report() {
    static const std::pair<CorpusField, const char*> fields[] = {
        {CorpusField::Length, "length"},     {CorpusField::SampleRate, "sample rate"},
        {CorpusField::Channels, "channels"}, {CorpusField::Title, "title"},
        {CorpusField::Artist, "artist"},
    };
    QStringList lines, table, unexplained;
    QMap<QString, int> reasons;
    for (const auto& [field, name] : fields) {
        int stated = 0, agree = 0, excused = 0;
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            const CorpusVerdict v = checkCorpusField(field, rows_[i], outcomes_[std::size_t(i)]);
            if (!v.stated) continue;
            ++stated;
            agree += v.agree;
            excused += !v.agree && v.excused;
            if (v.agree) continue;
            const QString line =
                QString("  %1 | %2 | expected %3 | ours %4 | %5")
                    .arg(rows_[i].value("path").mid(6), name, v.expected, v.ours, v.note);
            lines << line;
            ++reasons[QString(name) + ": " +
                      (v.excused ? v.note.section(';', 0, 0) : "no decided reason")];
            if (!v.excused) unexplained << line;
        }
        table << QString("  %1 %2 %3 %4 %5")
                     .arg(name, -12)
                     .arg(stated, 7)
                     .arg(agree, 6)
                     .arg(excused, 9)
                     .arg(stated - agree - excused, 6);
    }
    int refused = 0;
    for (const Outcome& o : outcomes_) refused += !o.opened;
    qInfo().noquote()
        << QString("corpus: %1 files, %2 refused with a message").arg(rows_.size()).arg(refused);
    qInfo().noquote() << "  field         stated  agree  decided  other\n" + table.join('\n');
    QStringList why;
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        why << QString("  %1  %2").arg(it.value(), 4).arg(it.key());
    qInfo().noquote() << "disagreements by reason:\n" + why.join('\n');
    qInfo().noquote() << "disagreements:\n" + lines.join('\n');
    return unexplained;
}

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
