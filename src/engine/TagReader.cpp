/*
 * Reads a file's text tags through TagLib into a TrackTags. readTags first installs the handlers
 * that pass TagLib's 8-bit text through decode8Bit, then lists the tags present by preference and
 * fills each field separately from that list. A missing title falls back to the file's name.
 */
#include "engine/TagReader.h"

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <vector>

#include "engine/CodePage.h"

namespace engine {

namespace {

TagLib::String toTagLib(const QString& s) {
    return TagLib::String(s.toStdString(), TagLib::String::UTF8);
}
QString toQt(const TagLib::String& s) {
    return QString::fromStdString(s.to8Bit(true)).trimmed();
}
QByteArray bytes(const TagLib::ByteVector& v) {
    return QByteArray(v.data(), qsizetype(v.size()));
}

// TagLib hands every 8-bit field to these; they apply our code-page rule.
class Id3v1Text : public TagLib::ID3v1::StringHandler {
  public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return toTagLib(decode8Bit(bytes(data)));
    }
};

class Id3v2Latin1Text : public TagLib::ID3v2::Latin1StringHandler {
  public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return toTagLib(decode8Bit(bytes(data)));
    }
};

// TagLib keeps the handlers in globals; they are set once, before any read.
void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Static because TagLib keeps only the pointers: the handlers must outlive every later
        // read.
        static const Id3v1Text id3v1;
        static const Id3v2Latin1Text id3v2;
        TagLib::ID3v1::Tag::setStringHandler(&id3v1);
        TagLib::ID3v2::Tag::setLatin1StringHandler(&id3v2);
    });
}

// Each field from the first tag that has it: ID3v2, then APEv2, then ID3v1.
QString firstOf(const std::vector<TagLib::Tag*>& tags,
                TagLib::String (TagLib::Tag::*field)() const) {
    // toQt trims, so a blank field counts as missing: an ID3v2 title of spaces gives way to an
    // APEv2 title "Song".
    for (TagLib::Tag* t : tags)
        if (const QString s = toQt((t->*field)()); !s.isEmpty()) return s;
    return {};
}

QString yearOf(const std::vector<TagLib::Tag*>& tags) {
    // TagLib gives year 0 for none, so a zero moves the search on to the next tag.
    for (TagLib::Tag* t : tags)
        if (t->year() != 0) return QString::number(t->year());
    return {};
}

}  // namespace

TrackTags readTags(const QString& path) {
    installHandlers();
    TrackTags tags;
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (file.isValid()) {
        std::vector<TagLib::Tag*> order;
        // Checked first, as TagLib can return an empty tag for one the file lacks. The pointers
        // belong to `file` and die with it.
        if (file.hasID3v2Tag()) order.push_back(file.ID3v2Tag());
        if (file.hasAPETag()) order.push_back(file.APETag());
        if (file.hasID3v1Tag()) order.push_back(file.ID3v1Tag());
        tags.title = firstOf(order, &TagLib::Tag::title);
        tags.artist = firstOf(order, &TagLib::Tag::artist);
        tags.album = firstOf(order, &TagLib::Tag::album);
        tags.comment = firstOf(order, &TagLib::Tag::comment);
        tags.genre = firstOf(order, &TagLib::Tag::genre);
        tags.year = yearOf(order);
    }
    // Reached for an invalid file too: "a/My.Song.mp3" gives "My.Song".
    if (tags.title.isEmpty()) tags.title = QFileInfo(path).completeBaseName();
    return tags;
}

}  // namespace engine
