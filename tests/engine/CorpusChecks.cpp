// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorpusChecks.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

using Row = CorpusManifest::Row;

namespace {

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

// Why a stated length differs from ours, where the manifest shows it.
QString lengthExcuse(const Row& row, const QString& expected, const Tolerance& t, double ours) {
    if (secondsNear(expected, row.value("mpg123_decoded_nogapless_s"), t))
        return "counts the encoder delay and padding, which we remove";
    for (const char* estimate :
         {"hdr_duration_from_vbr_header_s", "ffprobe_duration_s", "mutagen_length_s"})
        if (secondsNear(expected, row.value(estimate), t))
            return "a header's or bitrate estimate's claim; the file holds fewer frames";
    if (row.value("kinds").contains("changes mid-stream") ||
        row.value("mpg123_verdict").contains("Big change"))
        return "the format changes midway: we keep the first and convert; decoders differ here";
    if (ours >= 0 && secondsNear(QString::number(ours, 'f', 6), row.value("mpg123_decoded_s"), {}))
        return "the mpg123 program decodes what we do";
    return {};
}

CorpusVerdict checkLength(const Row& row, const CorpusOutcome& o) {
    CorpusVerdict v;
    const QStringList values = row.value("exp_duration_s").split("||", Qt::SkipEmptyParts);
    const QStringList tols = row.value("exp_duration_tolerance").split("||");
    const double ours = o.opened ? double(o.length) / double(std::max(1L, o.rate)) : -1;
    v.ours = o.opened ? QString::number(ours, 'f', 6) : "refused";
    for (qsizetype i = 0; i < values.size() && !v.agree; ++i) {
        const Tolerance t = toleranceOf(tols.value(std::min(i, tols.size() - 1)), layerOf(row));
        if (t.kind == Tolerance::NotChecked) continue;
        v.stated = true;
        v.expected = values[i].trimmed();
        v.agree = o.opened && o.rate > 0 && lengthMatches(o.length, o.rate, v.expected, t);
        if (!v.agree && v.note.isEmpty()) v.note = lengthExcuse(row, v.expected, t, ours);
    }
    return v;
}

CorpusVerdict checkNumber(const QString& stated, long ours, bool opened) {
    CorpusVerdict v;
    v.stated = !stated.trimmed().isEmpty();
    v.expected = stated;
    v.ours = opened ? QString::number(ours) : "refused";
    for (const QString& alt : stated.split("||"))
        v.agree = v.agree || (opened && alt.trimmed().toLong() == ours);
    return v;
}

// Values of a multi-valued field, however the source joined them; music-metadata's
// "Explo (artists: ...)" form counts as its first value.
QStringList valuesOf(const QString& text) {
    QStringList values = text.section(" (artists:", 0, 0).split('/');
    for (QString& v : values) v = v.trimmed();
    return values;
}

CorpusVerdict checkText(const QString& stated, const QString& ours) {
    CorpusVerdict v;
    v.stated = !stated.isEmpty();
    v.expected = stated;
    v.ours = ours;
    const QStringList mine = valuesOf(ours);
    for (const QString& alt : stated.split(" || ")) {
        const QStringList theirs = valuesOf(alt);
        v.agree = v.agree || alt == ours || theirs == mine;
        if (mine.size() > theirs.size() && mine.mid(0, theirs.size()) == theirs)
            v.note = "the source keeps the first of several values";
        if (theirs.size() > mine.size() && theirs.mid(0, mine.size()) == mine)
            v.note = "the source joins repeated frames; we read the first";
    }
    return v;
}

// Disagreements that are limits of libmpg123 on damaged files, by
// file name (the corpus has the same bytes under several names).
struct Limitation {
    const char* file;
    const char* fields;  // initials: L length, R rate, C channels, T title, A artist
    const char* why;
};
constexpr Limitation kLimitations[] = {
    {"ghost_data_after_last_frame.mp3", "L",
     "resync into the junk after the last frame finds false frames"},
    {"l3-nonstandard-vbrtag-corrupted.bit", "L",
     "a lone frame whose VBR header is damaged plays as audio"},
    {"l3-nonstandard-id3v1-apetag.bit", "RC", "a one-frame file opening with a false frame"},
};

QString limitationOf(const Row& row, CorpusField field) {
    const QString name = row.value("path").section('/', -1);
    for (const Limitation& l : kLimitations)
        if (name == QLatin1String(l.file) && QString(l.fields).contains("LRCTA"[int(field)]))
            return QString("known limit: ") + l.why;
    return {};
}

}  // namespace

CorpusVerdict checkCorpusField(CorpusField field, const Row& row, const CorpusOutcome& o) {
    CorpusVerdict v;
    switch (field) {
        case CorpusField::Length:
            v = checkLength(row, o);
            break;
        case CorpusField::SampleRate:
            v = checkNumber(row.value("exp_samplerate"), o.rate, o.opened);
            break;
        case CorpusField::Channels:
            v = checkNumber(row.value("exp_channels"), o.channels, o.opened);
            break;
        case CorpusField::Title:
            v = checkText(row.value("exp_title"), o.tags.title);
            break;
        case CorpusField::Artist:
            v = checkText(row.value("exp_artist"), o.tags.artist);
            break;
    }
    if (v.agree || !v.stated) return v;
    // A refused file where the mpg123 program finds no stream either: a parser's
    // figures from headers against two decoders that find no audio.
    const bool audio = field == CorpusField::Length || field == CorpusField::SampleRate ||
                       field == CorpusField::Channels;
    if (audio && v.note.isEmpty() && !o.opened &&
        row.value("mpg123_verdict").startsWith("no stream"))
        v.note = "the mpg123 program finds no stream either; refused";
    if (v.note.isEmpty()) v.note = limitationOf(row, field);
    v.excused = !v.note.isEmpty();
    if (!v.excused)
        v.note = o.opened ? "mpg123 decodes " + row.value("mpg123_decoded_s") + " s" : o.error;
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
