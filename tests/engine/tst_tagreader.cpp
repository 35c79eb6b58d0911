// SPDX-License-Identifier: GPL-3.0-or-later
// Tags through TagLib: ID3v2.2 to 2.4 in every text encoding, ID3v1, APEv2, the
// order among them, 8-bit code pages, the title taken from the file name, and
// hostile tags (compression bombs, huge and endlessly combining titles).
#include <sys/stat.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <QProcess>
#include <QTest>

#include "../player/StderrCapture.h"
#include "Fixtures.h"
#include "engine/tags/TagReader.h"

namespace {

// Goes through UTF-8 and says so to TagLib, whose String otherwise takes the bytes of a
// std::string as Latin-1.
TagLib::String tl(const QString& s) {
    return TagLib::String(s.toStdString(), TagLib::String::UTF8);
}

// Writes v with its highest byte first. Syncsafe numbers carry seven bits a byte, so 200 in four
// bytes is 00 00 01 48 rather than 00 00 00 c8. Plain numbers take at most four bytes, since a
// fifth would shift a 32-bit value by its whole width.
QByteArray bigEndian(quint32 v, int bytes, bool syncsafe) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (i * (syncsafe ? 7 : 8))) & (syncsafe ? 0x7f : 0xff));
    return out;
}

// An ID3v2 tag of text frames, byte by byte: (id, encoding byte + text) pairs.
QByteArray id3v2(int version, const QList<QPair<QByteArray, QByteArray>>& frames) {
    // The id must already have the length its version wants, three characters for 2.2 and four for
    // 2.3 and 2.4, because it is copied as it stands.
    QByteArray body;
    for (const auto& [id, data] : frames) {
        // The frame header differs by version: 2.2 has a three-byte size and no flags, 2.3 a plain
        // four-byte size and two flag bytes, 2.4 the same layout with a syncsafe size.
        if (version == 2)
            body += id + bigEndian(quint32(data.size()), 3, false);
        else
            body += id + bigEndian(quint32(data.size()), 4, version == 4) + QByteArray(2, '\0');
        body += data;
    }
    // The two zero bytes are the revision and the tag's flags. The size that follows is syncsafe
    // in all versions and leaves out these ten header bytes.
    return "ID3" + QByteArray(1, char(version)) + QByteArray(2, '\0') +
           bigEndian(quint32(body.size()), 4, true) + body;
}

// Pads with zero bytes and, through the last argument, cuts what is longer, so the result is
// exactly width bytes.
QByteArray field(const QByteArray& bytes, int width) {
    return bytes.leftJustified(width, '\0', true);
}

// The parts add up to the fixed 128 bytes of an ID3v1 tag: 3 + 30 + 30 + 30 + 4 + 30 + 1. Readers
// look for it at the very end of a file, so nothing may follow it.
QByteArray id3v1(const QByteArray& title, const QByteArray& artist) {
    return "TAG" + field(title, 30) + field(artist, 30) + field("", 30) + "1999" + field("", 30) +
           char(17);
}

}  // namespace

// Most tests build a tagged MP3 from the same short piece of audio, read it back with
// engine::readTags and compare the fields. initTestCase fills fx_ and audio_ before any of them;
// they only read audio_ and write their files under names of their own, so that no row meets the
// tags of another.
class TestTagReader : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void id3v2Encodings_data();
    void id3v2Encodings();
    void handMadeTags_data();
    void handMadeTags();
    void precedence_data();
    void precedence();
    void allSixFields();
    void trackNumberAndCover_data();
    void trackNumberAndCover();
    void titleFromFileName_data();
    void titleFromFileName();
    void hostileTags_data();
    void hostileTags();
    void textsAreCutWhole_data();
    void textsAreCutWhole();

  private:
    // Returns the path of the new file, ready for TagLib to open and tag.
    QString copyOfAudio(const QString& name) { return fx_.write(name, audio_); }

    Fixtures fx_;
    QByteArray audio_;  // a short untagged MP3
};

// Qt Test runs this first and skips the other tests if it fails, so they can count on audio_ being
// filled. The file plain.mp3 is also used later, as input of the script behind hostileTags.
void TestTagReader::initTestCase() {
    fx_.mp3("plain.mp3", fx_.wav("tone.wav", 44100, 1, 0.3), {"--cbr", "-b", "64"});
    audio_ = fx_.read("plain.mp3");
    QVERIFY2(fx_.ok() && !audio_.isEmpty(), qPrintable(fx_.error()));
}

// ID3v2.3 knows only Latin-1 and UTF-16, hence two rows for it against four for 2.4. The Latin-1
// rows need a text of their own, as Hangul and kana have no Latin-1 form.
void TestTagReader::id3v2Encodings_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("title");
    const QString wide = u"Ünïcødé Тест 테스트 テスト"_qs;
    const QString latin = u"Déjà vu, Señor"_qs;
    QTest::newRow("2.4 Latin-1") << 4 << int(TagLib::String::Latin1) << latin;
    QTest::newRow("2.4 UTF-16") << 4 << int(TagLib::String::UTF16) << wide;
    QTest::newRow("2.4 UTF-16BE") << 4 << int(TagLib::String::UTF16BE) << wide;
    QTest::newRow("2.4 UTF-8") << 4 << int(TagLib::String::UTF8) << wide;
    QTest::newRow("2.3 Latin-1") << 3 << int(TagLib::String::Latin1) << latin;
    QTest::newRow("2.3 UTF-16") << 3 << int(TagLib::String::UTF16) << wide;
}

void TestTagReader::id3v2Encodings() {
    QFETCH(int, version);
    QFETCH(int, encoding);
    QFETCH(QString, title);
    const QString path = copyOfAudio(QString("enc-%1-%2.mp3").arg(version).arg(encoding));
    {
        // Frames made with their encoding: FrameFactory's default encoding is
        // global and, once set, overrides the encoding of every frame read.
        TagLib::MPEG::File f(path.toUtf8().constData());
        for (const auto& [id, text] : {std::pair{"TIT2", title}, {"TPE1", title + " artist"}}) {
            // The tag takes ownership of the frame in addFrame and deletes it along with itself,
            // so there is no delete here.
            auto* frame =
                new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::Type(encoding));
            frame->setText(tl(text));
            f.ID3v2Tag(true)->addFrame(frame);
        }
        // The version argument decides whether 2.3 or 2.4 is written. The block then ends, which
        // closes the file before readTags opens it.
        QVERIFY(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                       TagLib::ID3v2::Version(version)));
    }
    const engine::TrackTags tags = engine::readTags(path);
    QCOMPARE(tags.title, title);
    QCOMPARE(tags.artist, title + " artist");
}

// Tags made byte by byte: ID3v2.2, which TagLib cannot write, and 8-bit text in
// the code pages found in the wild.
void TestTagReader::handMadeTags_data() {
    // The head goes before the audio, where ID3v2 lives, and the tail after it, where ID3v1 lives.
    // An empty one leaves that end of the file untagged.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    const QByteArray kino = QByteArray::fromHex("cae8edee");                      // "Кино"
    const QByteArray cyrillic = QByteArray::fromHex("c3f0f3efefe020eaf0eee2e8");  // "Группа крови"
    const QByteArray korean = QByteArray::fromHex("bec8b3e7c7cfbcbcbfe4");
    const QByteArray utf16 = QByteArray::fromHex("01fffe1a0438043d043e04");  // BOM + "Кино"
    // The first byte of a text frame names its encoding, 0 for Latin-1 and 1 for UTF-16 with a
    // byte-order mark. It is added as a char because a plain literal starting with \0 would end
    // there and give an empty array.
    QTest::newRow("ID3v2.2, Latin-1 and UTF-16")
        << id3v2(2, {{"TT2", '\0' + QByteArray("Blue")}, {"TP1", utf16}}) << QByteArray()
        << u"Blue"_qs << u"Кино"_qs;
    QTest::newRow("ID3v2.3 Latin-1 frames holding windows-1251")
        << id3v2(3, {{"TIT2", '\0' + cyrillic}, {"TPE1", '\0' + kino}}) << QByteArray()
        << u"Группа крови"_qs << u"Кино"_qs;
    // The counterpart of the row above: f3 is "у" and f6 is "ц" in windows-1251, so converting
    // every Latin-1 frame would turn Jónsi into "Jуnsi". Such text has to stay Latin-1.
    QTest::newRow("ID3v2.4 Latin-1 frames holding Latin-1")
        << id3v2(4,
                 {{"TIT2", '\0' + QByteArray("J\xf3nsi")}, {"TPE1", '\0' + QByteArray("Bj\xf6rk")}})
        << QByteArray() << u"Jónsi"_qs << u"Björk"_qs;
    // What TagLib gives up on, read by hand.
    const QByteArray bluesLe = QByteArray(
        "\x01"
        "B\0l\0u\0e\0s\0",
        11);
    // Encoding byte 1 promises a byte-order mark, but the text starts at once with 42 00, and is
    // expected to be read as little-endian. The length 11 is given because of the zero bytes, and
    // the literal is split because "\x01B" would be a single escape.
    QTest::newRow("UTF-16 without a byte-order mark")
        << id3v2(3, {{"TIT2", bluesLe}, {"TPE1", '\0' + QByteArray("Someone")}}) << QByteArray()
        << u"Blues"_qs << u"Someone"_qs;
    // Frame ids consist of capitals and digits, so "Date" is invalid. Its size field is still
    // right, 5 for the encoding byte and four digits, which lets a reader step over it to the
    // title.
    QTest::newRow("frames after an invalid frame id")
        << id3v2(3, {{"Date", '\0' + QByteArray("2010")},
                     {"TIT2", '\0' + QByteArray("Blue")},
                     {"TPE1", '\0' + QByteArray("Someone")}})
        << QByteArray() << u"Blue"_qs << u"Someone"_qs;
    // TALB is a bare ten-byte header with size 0, without even an encoding byte. It must not end
    // the reading of the tag.
    QTest::newRow("frames after an empty frame")
        << id3v2(3, {{"TALB", {}},
                     {"TIT2", '\0' + QByteArray("Blue")},
                     {"TPE1", '\0' + QByteArray("Someone")}})
        << QByteArray() << u"Blue"_qs << u"Someone"_qs;
    // Encoding byte 3 is UTF-8, where ff can never occur: it becomes one U+FFFD and the rest
    // survives. The final "a" is a separate literal because it is a hex digit and would otherwise
    // join the escape \xad.
    QTest::newRow("invalid UTF-8") << id3v2(4, {{"TIT2", "\x03\xff" + QByteArray("ran d\xc3\xad"
                                                                                 "a")}})
                                   << QByteArray() << u"\uFFFDran día"_qs << QString();
    QTest::newRow("ID3v1 in windows-1251")
        << QByteArray() << id3v1(cyrillic, kino) << u"Группа крови"_qs << u"Кино"_qs;
    QTest::newRow("ID3v1 in Latin-1")
        << QByteArray() << id3v1("Hyperballad", "Bj\xf6rk") << u"Hyperballad"_qs << u"Björk"_qs;
    // One tagger, one code page: a field that cannot be Cyrillic (GBK here)
    // keeps another that could be ("ËÕÔÆ") in Latin-1.
    const QByteArray gbkTitle = QByteArray::fromHex("bdc7c2e4d6aeb8e8");
    // Taken alone, the artist bytes cb d5 d4 c6 would be "ЛХФЖ" in windows-1251. The title beside
    // them rules that code page out for the whole tag.
    QTest::newRow("ID3v1 fields share one code page")
        << QByteArray() << id3v1(gbkTitle, QByteArray::fromHex("cbd5d4c6"))
        << QString::fromLatin1(gbkTitle) << u"ËÕÔÆ"_qs;
    // Length 8 covers the encoding byte, "One", the zero byte that separates values in ID3v2.4,
    // and "Two". Values within one frame are joined with " / ", while a second TPE1 frame is
    // ignored.
    QTest::newRow("several values; of repeated frames the first")
        << id3v2(4, {{"TIT2", QByteArray("\0One\0Two", 8)},
                     {"TPE1", '\0' + QByteArray("piman")},
                     {"TPE1", '\0' + QByteArray("jzig")}})
        << QByteArray() << u"One / Two"_qs << u"piman"_qs;
    // zlib, as qCompress makes it: the size inflated, then the stream.
    const QByteArray packed = qCompress('\0' + QByteArray("Packed"));
    // The encoding byte is compressed together with the text, so it can be seen only after
    // inflating.
    QByteArray compressed = id3v2(3, {{"TIT2", packed}, {"TPE1", '\0' + QByteArray("Someone")}});
    // Ten bytes of tag header, then byte 9 of the first frame, the second of its two flag bytes.
    // TIT2 has to stay first in the list for this offset to hit it.
    compressed[10 + 9] = char(0x80);  // TIT2's compression flag
    QTest::newRow("a compressed frame within its bound")
        << compressed << QByteArray() << u"Packed"_qs << u"Someone"_qs;
    // Bytes that are neither Cyrillic nor Latin-1 text are not guessed at: the expected title is
    // the same bytes taken as Latin-1, one character for each.
    QTest::newRow("ID3v1 in EUC-KR reads as Latin-1")
        << QByteArray() << id3v1(korean, "Artist") << QString::fromLatin1(korean) << u"Artist"_qs;
}

void TestTagReader::handMadeTags() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    // The row's name becomes the file's name, so it has to be unique and free of slashes.
    const QString path =
        fx_.write(QString("hand-%1.mp3").arg(QTest::currentDataTag()), head + audio_ + tail);
    const engine::TrackTags tags = engine::readTags(path);
    QCOMPARE(tags.title, title);
    QCOMPARE(tags.artist, artist);
}

void TestTagReader::precedence_data() {
    // A bit mask, used for three things in the test: which tags to create, which to save, and the
    // number in the file name.
    QTest::addColumn<int>("kinds");  // MPEG::File::TagTypes written
    QTest::addColumn<QString>("winner");
    using F = TagLib::MPEG::File;
    QTest::newRow("all three") << int(F::ID3v2 | F::APE | F::ID3v1) << "ID3v2";
    QTest::newRow("APEv2 and ID3v1") << int(F::APE | F::ID3v1) << "APEv2";
    QTest::newRow("ID3v1 alone") << int(F::ID3v1) << "ID3v1";
    QTest::newRow("APEv2 alone") << int(F::APE) << "APEv2";
}

void TestTagReader::precedence() {
    QFETCH(int, kinds);
    QFETCH(QString, winner);
    const QString path = copyOfAudio(QString("order-%1.mp3").arg(kinds));
    {
        TagLib::MPEG::File f(path.toUtf8().constData());
        using F = TagLib::MPEG::File;
        // Passing true creates the tag when the file has none, so it is asked for only if the row
        // wants that kind. Each title names its own tag, which shows where the result came from.
        if (kinds & F::ID3v2) f.ID3v2Tag(true)->setTitle("ID3v2");
        if (kinds & F::APE) f.APETag(true)->setTitle("APEv2");
        if (kinds & F::ID3v1) f.ID3v1Tag(true)->setTitle("ID3v1");
        if (kinds & F::ID3v1) f.ID3v1Tag(true)->setArtist("only in ID3v1");
        // DoNotDuplicate matters: by default TagLib fills empty fields of the ID3v2 tag from ID3v1
        // on saving. The artist would then be in both, and the fallback from one tag to the next
        // would go untested.
        QVERIFY(f.save(kinds, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                       TagLib::File::DoNotDuplicate));
    }
    const engine::TrackTags tags = engine::readTags(path);
    QCOMPARE(tags.title, winner);
    // A field missing from the first tag comes from the next one that has it.
    QCOMPARE(tags.artist, kinds & TagLib::MPEG::File::ID3v1 ? u"only in ID3v1"_qs : QString());
}

void TestTagReader::allSixFields() {
    const QString path = copyOfAudio("six.mp3");
    {
        TagLib::MPEG::File f(path.toUtf8().constData());
        TagLib::Tag* t = f.ID3v2Tag(true);
        // All values differ, so two fields swapped by the reader would show.
        t->setTitle("T");
        t->setArtist("Ar");
        t->setAlbum("Al");
        t->setYear(1987);
        t->setComment("C");
        t->setGenre("Jazz");
        QVERIFY(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
    }
    const engine::TrackTags tags = engine::readTags(path);
    const QStringList got{tags.title, tags.artist, tags.album, tags.year, tags.comment, tags.genre};
    // The year is set as a number and comes back as text. The parentheses around the list keep the
    // macro from splitting it at its commas.
    QCOMPARE(got, (QStringList{"T", "Ar", "Al", "1987", "C", "Jazz"}));
}

void TestTagReader::trackNumberAndCover_data() {
    using Picture = TagLib::ID3v2::AttachedPictureFrame;
    QTest::addColumn<QString>("track");        // the TRCK frame; none when empty
    QTest::addColumn<QList<int>>("pictures");  // APIC types, each picture named by its type
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("cover");
    // The back cover is stored first, so taking simply the first picture would give "picture 4"
    // and fail. Of "3/12" only the part before the slash counts.
    QTest::newRow("a front cover among others")
        << "3/12" << QList<int>{Picture::BackCover, Picture::FrontCover, Picture::Other} << 3
        << QByteArray("picture 3");
    // Without a front cover, type Other (0) serves as the cover, though the artist's picture comes
    // before it in the tag.
    QTest::newRow("a picture of no particular type")
        << "7" << QList<int>{Picture::Artist, Picture::Other} << 7 << QByteArray("picture 0");
    // Back covers and artist pictures are never used as a substitute: the cover stays empty. A
    // missing track number reads as 0.
    QTest::newRow("no cover among the pictures")
        << "" << QList<int>{Picture::BackCover, Picture::Artist} << 0 << QByteArray();
    QTest::newRow("no pictures") << "1" << QList<int>{} << 1 << QByteArray();
}

void TestTagReader::trackNumberAndCover() {
    QFETCH(QString, track);
    QFETCH(QList<int>, pictures);
    const QString path = copyOfAudio(QString("%1.mp3").arg(QTest::currentDataTag()));
    {
        TagLib::MPEG::File f(path.toUtf8().constData());
        TagLib::ID3v2::Tag* t = f.ID3v2Tag(true);
        t->setTitle("T");
        if (!track.isEmpty()) {
            // The frame is made by hand because TagLib's setTrack takes a number and could not
            // write a text such as "3/12".
            auto* frame = new TagLib::ID3v2::TextIdentificationFrame("TRCK", TagLib::String::UTF8);
            frame->setText(tl(track));
            t->addFrame(frame);
        }
        for (int type : pictures) {
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::Type(type));
            // Written with capitals on purpose: the comparison at the end expects the type in
            // lower case.
            frame->setMimeType("image/JPEG");
            // Not a real image, only a label that tells the pictures apart. The reader has to pass
            // the bytes on without decoding them.
            const QByteArray bytes = "picture " + QByteArray::number(type);
            frame->setPicture(TagLib::ByteVector(bytes.constData(), uint(bytes.size())));
            t->addFrame(frame);
        }
        QVERIFY(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
    }
    const engine::TrackTags tags = engine::readTags(path);
    // QTEST compares with the column of that name in the current row, so number and cover need no
    // QFETCH.
    QTEST(tags.trackNumber, "number");
    QTEST(tags.cover, "cover");
    QCOMPARE(tags.coverMime, tags.cover.isEmpty() ? QString() : u"image/jpeg"_qs);
}

void TestTagReader::titleFromFileName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::newRow("untagged") << "02 Song.mp3" << QByteArray("audio") << "02 Song";
    // Only the last suffix is dropped, leaving the other dots in the title.
    QTest::newRow("dots in the name") << "a.b.c.mp3" << QByteArray("audio") << "a.b.c";
    QTest::newRow("tag without a title") << "Untitled.mp3" << id3v1("", "Someone") << "Untitled";
    QTest::newRow("not audio at all") << "notes.mp3" << QByteArray("plain text\n") << "notes";
    QTest::newRow("Cyrillic name") << u"Песня.mp3"_qs << QByteArray("audio") << u"Песня"_qs;
    // Empty bytes mean that no file is made at all. Reading must still give a title, as the name
    // alone is enough for one.
    QTest::newRow("missing file") << "missing.mp3" << QByteArray() << "missing";
    // Opening a pipe for reading normally waits for a writer, and there is none here. A reader
    // that opened it that way would hang instead of returning the title.
    QTest::newRow("a named pipe") << "pipe.mp3" << QByteArray("fifo") << "pipe";
}

void TestTagReader::titleFromFileName() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    // "audio" stands for the fixture's MP3 frames.
    if (bytes == "audio")
        bytes = audio_;
    else if (bytes.startsWith("TAG"))
        bytes = audio_ + bytes;
    // The pipe is made here and not through fx_.write, which would put ordinary bytes at that
    // path. The next lines then take only its path, as they do for the missing file.
    if (bytes == "fifo") QVERIFY(::mkfifo(fx_.path(file).toLocal8Bit().constData(), 0600) == 0);
    const bool made = bytes.isEmpty() || bytes == "fifo";
    const QString path = made ? fx_.path(file) : fx_.write(file, bytes);
    QCOMPARE(engine::readTags(path).title, title);
}

// The peak of the process's resident memory, in KiB.
long peakKib() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // A line such as "VmHWM:   51200 kB" loses its six-character label and the blanks, and the
    // first word left, 51200, is the number.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The files of tests/fuzz/hostile_tags.py, each on the fixture's audio: a
// frame past its bound is dropped with one line and the rest is read, and
// every text comes cut to a length that any widget or bus lays out at once.
void TestTagReader::hostileTags_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("said");  // after "mp3player: <path>: "; empty for nothing
    const QString acutes30 = QString(30, QChar(0x301));
    // The title frame is dropped as a whole, so the title falls back to the file name as for an
    // untagged file. The artist in the same tag must still arrive.
    QTest::newRow("a TIT2 inflating to 2 GiB") << "bomb.mp3"
                                               << "bomb"
                                               << "Hostile"
                                               << "tag frame TIT2 too large, ignored";
    QTest::newRow("an APIC inflating to 256 MiB") << "picture-bomb.mp3"
                                                  << "Picture bomb"
                                                  << ""
                                                  << "tag frame APIC too large, ignored";
    QTest::newRow("a TIT2 of 70,000 bytes") << "title-70000.mp3"
                                            << "title-70000"
                                            << "Hostile"
                                            << "tag frame TIT2 too large, ignored";
    QTest::newRow("a TIT2 of 1,000,000 bytes") << "title-1000000.mp3"
                                               << "title-1000000"
                                               << "Hostile"
                                               << "tag frame TIT2 too large, ignored";
    QTest::newRow("a letter and 32,000 combining marks") << "combining.mp3"
                                                         << "a" + acutes30 << "Hostile"
                                                         << "";
    QTest::newRow("APEv2: a letter, 100,000 combining marks, a letter") << "combining-ape.mp3"
                                                                        << "a" + acutes30 + "b"
                                                                        << "Hostile"
                                                                        << "";
    // Unlike the ID3v2 titles above, this one is not dropped but cut to 2048 letters, and nothing
    // is printed.
    QTest::newRow("APEv2: a title of 1,000,000 letters")
        << "long-ape.mp3" << QString(2048, 'x') << "Hostile"
        << "";
}

void TestTagReader::hostileTags() {
    QFETCH(QString, file);
    const QString dir = fx_.path("hostile");
    // The script writes all the files in one run, so only the first row to get here starts it and
    // the others find bomb.mp3 in place.
    if (!QFile::exists(dir + "/bomb.mp3")) {
        QDir().mkpath(dir);
        QProcess make;
        make.start("python3", {HOSTILE_TAGS_SCRIPT, dir, fx_.path("plain.mp3")});
        QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
    }
    const QString path = dir + "/" + file;
    // Taken right before the reading, so that the fixture's work is not counted. The growth
    // allowed below is 48 MiB, far less than the 256 MiB and 2 GiB that the bombs would inflate
    // to.
    [[maybe_unused]] const long before = peakKib();  // read only without the sanitizers
    // Must exist before readTags is called to catch its output. The whole text is compared
    // afterwards, so a second message or a repeated one fails the row too.
    StderrCapture err;
    const engine::TrackTags tags = engine::readTags(path);
    QTEST(tags.title, "title");
    QTEST(tags.artist, "artist");
    QVERIFY(tags.cover.isEmpty());
    QFETCH(QString, said);
    QCOMPARE(err.text(), said.isEmpty() ? QString() : "mp3player: " + path + ": " + said + "\n");
#if !defined(__SANITIZE_ADDRESS__)
    // What was inflated stayed within its bounds (sanitizers keep what is freed).
    QVERIFY2(peakKib() - before < 48 * 1024, qPrintable(QString::number(peakKib() - before)));
#endif
}

// Where a text must be cut, it is cut between grapheme clusters: a letter
// keeps its marks, a surrogate pair stays whole.
void TestTagReader::textsAreCutWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cut");
    const QString e = u"e\u0301"_qs;  // "é" as a letter and its mark
    const QString clef = u"\U0001D11E"_qs;
    QTest::newRow("short, unchanged") << u"Déjà vu"_qs << u"Déjà vu"_qs;
    // Lengths count UTF-16 units, as QString does. Exactly 2048 still passes, and the next row
    // shows that one more is cut.
    QTest::newRow("at the length, unchanged") << QString(2048, 'x') << QString(2048, 'x');
    QTest::newRow("a letter past it") << QString(2049, 'x') << QString(2048, 'x');
    // The letter is unit 2048 and its mark unit 2049. Cutting at 2048 would leave a bare "e", so
    // both go and 2047 units remain.
    QTest::newRow("a letter's mark past it") << QString(2047, 'x') + e << QString(2047, 'x');
    // The clef takes units 2048 and 2049, and half of it would be a lone surrogate. It is dropped
    // whole, and the "y" behind it does not move up into the free place.
    QTest::newRow("a surrogate pair across it")
        << QString(2047, 'x') + clef + "y" << QString(2047, 'x');
    // Surplus marks are taken out of the middle: the 31st goes, but the "b" after it stays, though
    // the text is far below the length limit.
    QTest::newRow("31 marks on a letter keep 30") << "a" + QString(31, QChar(0x301)) + "b"
                                                  << "a" + QString(30, QChar(0x301)) + "b";
    // U+200D also extends a cluster without ending it, so a run of joiners falls under the same
    // limit of 30.
    QTest::newRow("joiners count as marks")
        << "a" + QString(40, QChar(0x200d)) << "a" + QString(30, QChar(0x200d));
    // The count starts again with each letter. A limit on the whole text would cut the 60 marks
    // here.
    QTest::newRow("30 marks on each of two letters")
        << "a" + QString(30, QChar(0x301)) + "b" + QString(30, QChar(0x301))
        << "a" + QString(30, QChar(0x301)) + "b" + QString(30, QChar(0x301));
}

void TestTagReader::textsAreCutWhole() {
    QFETCH(QString, text);
    // Calls boundedText directly, with no file or tag in between, so a failure here points at the
    // cutting itself.
    QTEST(engine::boundedText(text), "cut");
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTagReader)
#include "tst_tagreader.moc"
