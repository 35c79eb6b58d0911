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
// such rows are listed with that reason and do not fail the test. Any other
// disagreement fails it.
#include <QDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "CorpusManifest.h"
#include "engine/Decoder.h"
#include "engine/TagReader.h"

using Row = CorpusManifest::Row;

namespace {

struct Outcome {
    bool done = false;
    bool opened = false;
    QString error;
    std::int64_t length = 0, decoded = 0;
    long rate = 0;
    int channels = 0;
    QString seekProblem;
    engine::TrackTags tags;
};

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
                middle.insert(middle.end(), buf.begin() + std::ptrdiff_t(i * ch), buf.begin() + std::ptrdiff_t((i + 1) * ch));
        }
        o.decoded += std::int64_t(n);
        if (o.decoded > cap) break;
    }
    d.seekFrame(target);
    const std::size_t n = d.tellFrame() == target ? d.read(buf.data(), 1000) : 0;
    float diff = 0;
    for (std::size_t i = 0; i < std::min(n * ch, middle.size()); ++i) diff = std::max(diff, std::abs(buf[i] - middle[i]));
    if (d.tellFrame() != target + std::int64_t(n) || n * ch != middle.size() || diff > 1e-4f)
        o.seekProblem = QString("a seek to %1 gave %2 frames from %3, off by %4 from a straight decode")
                            .arg(target).arg(n).arg(d.tellFrame() - std::int64_t(n)).arg(diff);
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

// How closely a source's test compares a length, from exp_duration_tolerance.
struct Tolerance {
    enum Kind { Seconds, Samples, UpTo2304Longer, WholeSeconds, NotChecked } kind = Seconds;
    double seconds = 0;
};

Tolerance toleranceOf(QString text, int layer) {
    text = text.trimmed();
    if (text.startsWith("exact sample count")) return {Tolerance::Samples};
    if (text.startsWith("Layer III: decoder may emit"))
        return {layer == 3 ? Tolerance::UpTo2304Longer : Tolerance::NotChecked};
    if (text.startsWith("Layer I/II")) return {Tolerance::NotChecked};
    if (text.startsWith("int()")) return {Tolerance::WholeSeconds};
    if (text.startsWith(u'±'))
        return {Tolerance::Seconds, text.mid(1).section(' ', 0, 0).toDouble()};
    if (text.startsWith("ms")) return {Tolerance::Seconds, 0.001};  // rounded or truncated ms
    if (text.startsWith("assertAlmostEqual (7")) return {Tolerance::Seconds, 5e-8};
    return {Tolerance::Seconds, 0};  // "exact": to the digits given
}

// Half a unit of the last digit written, so "0.522449" matches 0.5224489.
double halfLastDigit(const QString& value) {
    const qsizetype dot = value.indexOf('.');
    return dot < 0 ? 0.5 : 0.5 * std::pow(10.0, -double(value.size() - dot - 1));
}

int layerOf(const Row& row) {
    const QString h = row.value("hdr_first_frame");
    return h.contains(" LIII ") ? 3 : h.contains(" LII ") ? 2 : h.contains(" LI ") ? 1 : 0;
}

// Whether a length in frames at `rate` meets one stated value.
bool lengthMatches(std::int64_t frames, long rate, const QString& value, const Tolerance& t) {
    const double want = value.toDouble();
    const double ours = double(frames) / double(rate);
    const auto wantFrames = std::int64_t(std::llround(want * double(rate)));
    switch (t.kind) {
        case Tolerance::Samples:
            return frames == wantFrames;
        case Tolerance::UpTo2304Longer:
            return frames >= wantFrames && frames <= wantFrames + 2304;
        case Tolerance::WholeSeconds:
            return std::floor(ours) == std::floor(want);
        case Tolerance::NotChecked:
            return true;
        case Tolerance::Seconds:
            return std::abs(ours - want) <= t.seconds + halfLastDigit(value);
    }
    return false;
}

bool secondsNear(const QString& a, const QString& b, const Tolerance& t) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const double tol = std::max({t.seconds, halfLastDigit(a), halfLastDigit(b), 0.0005});
    return std::abs(a.toDouble() - b.toDouble()) <= tol;
}

struct Verdict {
    bool stated = false, agree = false, excused = false;
    QString expected, ours, note;
};

Verdict checkLength(const Row& row, const Outcome& o) {
    Verdict v;
    const QStringList values = row.value("exp_duration_s").split("||", Qt::SkipEmptyParts);
    const QStringList tols = row.value("exp_duration_tolerance").split("||");
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Tolerance t = toleranceOf(tols.value(std::min(i, tols.size() - 1)), layerOf(row));
        if (t.kind == Tolerance::NotChecked) continue;
        v.stated = true;
        v.expected = values[i].trimmed();
        if (o.opened && o.rate > 0 && lengthMatches(o.length, o.rate, v.expected, t))
            v.agree = true;
        if (v.agree) break;
        if (secondsNear(v.expected, row.value("mpg123_decoded_nogapless_s"), t))
            v.excused = true, v.note = "counts the encoder delay and padding, which we remove";
        else if (secondsNear(v.expected, row.value("hdr_duration_from_vbr_header_s"), t) ||
                 secondsNear(v.expected, row.value("ffprobe_duration_s"), t))
            v.excused = true,
            v.note = "a header's or bitrate estimate's claim; the file holds fewer frames";
    }
    v.ours = o.opened ? QString::number(double(o.length) / double(std::max(1L, o.rate)), 'f', 6)
                      : "refused";
    if (!v.agree && v.note.isEmpty())
        v.note = "mpg123 decodes " + row.value("mpg123_decoded_s") + " s; " + o.error;
    return v;
}

Verdict checkNumber(const QString& stated, long ours, bool opened) {
    Verdict v;
    v.stated = !stated.trimmed().isEmpty();
    v.expected = stated;
    v.ours = opened ? QString::number(ours) : "refused";
    for (const QString& alt : stated.split("||"))
        v.agree = v.agree || (opened && alt.trimmed().toLong() == ours);
    return v;
}

Verdict checkText(const QString& stated, const QString& ours) {
    Verdict v;
    v.stated = !stated.isEmpty();
    v.expected = stated;
    v.ours = ours;
    for (const QString& alt : stated.split(" || ")) v.agree = v.agree || alt == ours;
    return v;
}

// Files with no audio. The kinds are the corpus's guesses from the bytes, so a
// file counts only when the mpg123 program finds no stream in it either
// (issue_21.id3, called a bare tag, holds 37 good frames after it).
bool mustBeRefused(const Row& row) {
    const QString k = row.value("kinds");
    const bool noAudio = k.contains("not MPEG audio at all") || k.startsWith("empty file") ||
                         k.contains("bare ID3v2 tag");
    return noAudio && row.value("mpg123_verdict").startsWith("no stream");
}

}  // namespace

class TestCorpus : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void everyFile();

  private:
    void runAll();
    void report();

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
    report();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TestCorpus::report() {
    struct Field {
        const char* name;
        Verdict (*check)(const Row&, const Outcome&);
    };
    static const Field fields[] = {
        {"length", &checkLength},
        {"sample rate",
         [](const Row& r, const Outcome& o) {
             return checkNumber(r.value("exp_samplerate"), o.rate, o.opened);
         }},
        {"channels",
         [](const Row& r, const Outcome& o) {
             return checkNumber(r.value("exp_channels"), o.channels, o.opened);
         }},
        {"title", [](const Row& r,
                     const Outcome& o) { return checkText(r.value("exp_title"), o.tags.title); }},
        {"artist",
         [](const Row& r, const Outcome& o) {
             return checkText(r.value("exp_artist"), o.tags.artist);
         }},
    };
    QStringList lines, table, unexplained;
    for (const Field& f : fields) {
        int stated = 0, agree = 0, excused = 0;
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            const Verdict v = f.check(rows_[i], outcomes_[std::size_t(i)]);
            if (!v.stated) continue;
            ++stated;
            agree += v.agree;
            excused += !v.agree && v.excused;
            if (v.agree) continue;
            const QString line =
                QString("  %1 | %2 | expected %3 | ours %4 | %5")
                    .arg(rows_[i].value("path").mid(6), f.name, v.expected, v.ours, v.note);
            lines << line;
            if (!v.excused) unexplained << line;
        }
        table << QString("  %1 %2 %3 %4 %5")
                     .arg(f.name, -12)
                     .arg(stated, 7)
                     .arg(agree, 6)
                     .arg(excused, 9)
                     .arg(stated - agree - excused, 6);
    }
    int refused = 0;
    for (const Outcome& o : outcomes_) refused += !o.opened;
    qInfo().noquote()
        << QString("corpus: %1 files, %2 refused with a message").arg(rows_.size()).arg(refused);
    qInfo().noquote() << "  field         stated  agree  excused  other\n" + table.join('\n');
    qInfo().noquote() << "disagreements:\n" + lines.join('\n');
    QVERIFY2(
        unexplained.isEmpty(),
        qPrintable(QString("%1 disagreements without a decided reason").arg(unexplained.size())));
}

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
