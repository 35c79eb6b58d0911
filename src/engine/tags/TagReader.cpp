// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tags/TagReader.h"

#include <sys/stat.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>

#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <new>

#include "engine/LocalPath.h"
#include "engine/tags/CodePage.h"
#include "engine/tags/Id3v2Bounds.h"
#include "engine/tags/Id3v2Salvage.h"

namespace engine {

namespace {

// One tag's fields as TagLib gives them. 8-bit fields (ID3v1, ID3v2 frames
// marked Latin-1) hold TagLib's Latin-1 reading, which maps each byte to one
// character, so the bytes can be had back and read in their real code page.
struct RawTag {
    enum { Title, Artist, Album, Comment, Count };
    std::array<TagLib::String, Count> text;
    std::array<bool, Count> eightBit{};
    QString year, genre;
    int track = 0;
};

QString toQt(const TagLib::String& s) {
    return QString::fromStdString(s.to8Bit(true)).trimmed();
}

// Several values of one frame read as "A / B".
TagLib::String joined(const TagLib::StringList& values) {
    TagLib::StringList kept;
    for (const auto& v : values)
        if (!v.stripWhiteSpace().isEmpty()) kept.append(v);
    return kept.toString(" / ");
}

// The first frame's values; ID3v2 allows one frame of an id, and repeats are
// mostly leftovers of older tags.
void textFrame(const TagLib::ID3v2::Tag& tag, const char* id, RawTag& raw, int field) {
    const TagLib::ID3v2::FrameList& frames = tag.frameList(id);
    if (frames.isEmpty()) return;
    const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front());
    raw.text[field] = text ? joined(text->fieldList()) : frames.front()->toString();
    raw.eightBit[field] = text && text->textEncoding() == TagLib::String::Latin1;
}

// The comment without a description, else the first one (as TagLib chooses).
void commentFrame(const TagLib::ID3v2::Tag& tag, RawTag& raw) {
    const TagLib::ID3v2::CommentsFrame* chosen = nullptr;
    for (TagLib::ID3v2::Frame* f : tag.frameList("COMM")) {
        const auto* c = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(f);
        if (c && (!chosen || (c->description().isEmpty() && !chosen->description().isEmpty())))
            chosen = c;
    }
    if (!chosen) return;
    raw.text[RawTag::Comment] = chosen->text();
    raw.eightBit[RawTag::Comment] = chosen->textEncoding() == TagLib::String::Latin1;
}

void common(const TagLib::Tag& tag, RawTag& raw) {
    raw.year = tag.year() ? QString::number(tag.year()) : QString();
    raw.genre = toQt(tag.genre());
    raw.track = int(std::min(tag.track(), 9999u));
}

// A cover larger than this is left out rather than held and copied per track.
constexpr unsigned kMaxCoverBytes = 16u << 20;

// The picture marked as the front cover, else one marked as nothing in
// particular, which is how some encoders (lame's --ti) store the cover.
void frontCover(const TagLib::ID3v2::Tag& tag, TrackTags& out) {
    using Picture = TagLib::ID3v2::AttachedPictureFrame;
    const Picture* chosen = nullptr;
    for (TagLib::ID3v2::Frame* f : tag.frameList("APIC")) {
        const auto* p = dynamic_cast<const Picture*>(f);
        if (!p || p->picture().isEmpty()) continue;
        if (p->type() == Picture::FrontCover) {
            chosen = p;
            break;
        }
        if (p->type() == Picture::Other && !chosen) chosen = p;
    }
    if (!chosen || chosen->picture().size() > kMaxCoverBytes) return;
    const TagLib::ByteVector& bytes = chosen->picture();
    out.cover = QByteArray(bytes.data(), qsizetype(bytes.size()));
    out.coverMime = toQt(chosen->mimeType()).toLower();
}

// Title and artist that TagLib could not read, read from the frames by hand.
void salvage(TagLib::File& file, RawTag& raw) {
    const std::pair<int, QByteArray> wanted[] = {{RawTag::Title, "TIT2"}, {RawTag::Artist, "TPE1"}};
    if (!raw.text[RawTag::Title].isEmpty() && !raw.text[RawTag::Artist].isEmpty()) return;
    const auto found = salvageId3v2Text(file, {"TIT2", "TPE1"});
    for (const auto& [field, id] : wanted) {
        if (!raw.text[field].isEmpty() || !found.contains(id)) continue;
        raw.text[field] = TagLib::String(found[id].text.toStdString(), TagLib::String::UTF8);
        raw.eightBit[field] = found[id].eightBit;
    }
}

RawTag fromId3v2(const TagLib::ID3v2::Tag& tag, TagLib::File& file) {
    RawTag raw;
    textFrame(tag, "TIT2", raw, RawTag::Title);
    textFrame(tag, "TPE1", raw, RawTag::Artist);
    textFrame(tag, "TALB", raw, RawTag::Album);
    commentFrame(tag, raw);
    common(tag, raw);
    salvage(file, raw);
    return raw;
}

RawTag fromApe(const TagLib::APE::Tag& tag) {
    RawTag raw;
    const char* keys[] = {"TITLE", "ARTIST", "ALBUM", "COMMENT"};
    const auto& items = tag.itemListMap();
    for (int i = 0; i < RawTag::Count; ++i)
        if (items.contains(keys[i])) raw.text[i] = joined(items[keys[i]].values());
    common(tag, raw);
    return raw;
}

RawTag fromId3v1(const TagLib::ID3v1::Tag& tag) {
    RawTag raw;
    raw.text = {tag.title(), tag.artist(), tag.album(), tag.comment()};
    raw.eightBit.fill(true);
    common(tag, raw);
    return raw;
}

// The tag's text, its 8-bit fields read in the code page they share.
TrackTags decoded(const RawTag& raw) {
    std::array<QByteArray, RawTag::Count> bytes;
    QByteArray all;
    for (int i = 0; i < RawTag::Count; ++i) {
        if (!raw.eightBit[i]) continue;
        const TagLib::ByteVector b = raw.text[i].data(TagLib::String::Latin1);
        bytes[i] = QByteArray(b.data(), qsizetype(b.size()));
        all += bytes[i] + ' ';
    }
    const bool cyrillic = readsAsCyrillic(all);
    std::array<QString, RawTag::Count> text;
    for (int i = 0; i < RawTag::Count; ++i)
        text[i] = raw.eightBit[i] ? decode8Bit(bytes[i], cyrillic) : toQt(raw.text[i]);
    TrackTags out{text[RawTag::Title],   text[RawTag::Artist],
                  text[RawTag::Album],   raw.year,
                  text[RawTag::Comment], raw.genre};
    out.trackNumber = raw.track;
    return out;
}

// Each field from the first tag that has it: ID3v2, then APEv2, then ID3v1.
TrackTags merged(const std::vector<TrackTags>& tags) {
    TrackTags out;
    for (const TrackTags& t : tags)
        for (auto field : {&TrackTags::title, &TrackTags::artist, &TrackTags::album,
                           &TrackTags::year, &TrackTags::comment, &TrackTags::genre})
            if ((out.*field).isEmpty()) out.*field = t.*field;
    for (const TrackTags& t : tags)
        if (out.trackNumber == 0) out.trackNumber = t.trackNumber;
    return out;
}

// The file's tags merged, or nothing when TagLib finds no MPEG file there.
TrackTags tagsOf(const QString& path) {
    TagLib::FileStream stream(bytesOfPath(path).c_str(), true);
    if (!stream.isOpen()) return {};
    const BoundedFrameFactory factory(stream, path);
    TagLib::MPEG::File file(&stream, const_cast<BoundedFrameFactory*>(&factory), false);
    if (!file.isValid()) return {};
    std::vector<TrackTags> found;
    if (file.hasID3v2Tag()) found.push_back(decoded(fromId3v2(*file.ID3v2Tag(), file)));
    if (file.hasAPETag()) found.push_back(decoded(fromApe(*file.APETag())));
    if (file.hasID3v1Tag()) found.push_back(decoded(fromId3v1(*file.ID3v1Tag())));
    TrackTags out = merged(found);
    if (file.hasID3v2Tag()) frontCover(*file.ID3v2Tag(), out);
    for (auto field : {&TrackTags::title, &TrackTags::artist, &TrackTags::album, &TrackTags::year,
                       &TrackTags::comment, &TrackTags::genre})
        out.*field = boundedText(out.*field);
    return out;
}

// A mark that joins the character before it into one cluster.
bool joinsOn(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return c == 0x200c || c == 0x200d;  // zero-width non-joiner, joiner
    }
}

constexpr int kMaxJoined = 30;  // as Unicode's stream-safe text allows

}  // namespace

QString boundedText(const QString& text) {
    // Enough of the start to find the last cluster that fits.
    constexpr int kLooked = kMaxTagText + 2 * kMaxJoined + 2;
    QString kept;
    kept.reserve(std::min<qsizetype>(text.size(), kLooked));
    int joined = 0;
    qsizetype at = 0;
    while (at < text.size() && kept.size() < kLooked) {
        const bool pair =
            at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
        const QStringView c = QStringView(text).mid(at, pair ? 2 : 1);
        at += c.size();
        joined =
            joinsOn(pair ? QChar::surrogateToUcs4(c[0], c[1]) : c[0].unicode()) ? joined + 1 : 0;
        if (joined <= kMaxJoined) kept.append(c);
    }
    if (kept.size() <= kMaxTagText && at == text.size()) return kept;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, kept);
    clusters.setPosition(kMaxTagText);
    if (!clusters.isAtBoundary()) clusters.toPreviousBoundary();
    return kept.left(std::max<qsizetype>(clusters.position(), 0));
}

TrackTags readTags(const QString& path) {
    // Only regular files: TagLib would block on a named pipe.
    struct stat st {};
    const bool regular = ::stat(bytesOfPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    TrackTags tags;
    try {
        if (regular) tags = tagsOf(path);
    } catch (const std::bad_alloc&) {
        // Whatever the bounds let through, memory can still run short.
        complain(path, QStringLiteral("tags too large to read, ignored"));
        tags = {};
    }
    if (tags.title.isEmpty()) tags.title = tagsOfName(path).title;
    return tags;
}

TrackTags tagsOfName(const QString& path) {
    TrackTags tags;
    tags.title = QFileInfo(path).completeBaseName();
    return tags;
}

}  // namespace engine
