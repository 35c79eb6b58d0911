// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tags/Id3v2Salvage.h"

#include <taglib/tfile.h>

#include <QList>
#include <QStringList>

#include "engine/tags/Id3v2Bounds.h"

namespace engine {

namespace {

constexpr int kMaxTag = 16 << 20;  // past this, a tag size is nonsense

quint32 bigEndian(const QByteArray& b, int at, int bytes, bool syncsafe) {
    // The bytes 00 00 02 01 give 2 * 128 + 1 = 257 when syncsafe, 513 otherwise. The caller makes
    // sure that they lie within `b`.
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << (syncsafe ? 7 : 8)) | (quint8(b[at + i]) & (syncsafe ? 0x7f : 0xff));
    return v;
}

QString utf16(QByteArray b) {
    bool little = false;
    if (b.size() >= 2 && (quint8(b[0]) == 0xff || quint8(b[0]) == 0xfe) &&
        quint8(b[0]) + quint8(b[1]) == 0x1fd) {
        little = quint8(b[0]) == 0xff;
        b.remove(0, 2);
    } else {  // no byte-order mark: ASCII-heavy text puts its zeros in the high bytes
        // "A" stored as 41 00 has its zero at an odd offset, so little-endian; a tie is read as
        // big-endian.
        int evenZeros = 0, oddZeros = 0;
        for (qsizetype i = 0; i + 1 < b.size(); i += 2)
            evenZeros += b[i] == 0, oddZeros += b[i + 1] == 0;
        little = oddZeros > evenZeros;
    }
    // An odd last byte is dropped: five bytes make two characters.
    QString s(int(b.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        s[i / 2] = QChar(little ? quint8(b[i]) | quint8(b[i + 1]) << 8
                                : quint8(b[i]) << 8 | quint8(b[i + 1]));
    return s;
}

// A text frame's body: an encoding byte, then values ended or parted by NUL.
SalvagedText textOf(const QByteArray& body) {
    SalvagedText out;
    const char encoding = body.isEmpty() ? 0 : body[0];
    const QByteArray data = body.mid(1);
    QString text;
    // Encoding 2 has no mark of its own, so one is put in front to fix big-endian order instead of
    // counting zeros.
    if (encoding == 1 || encoding == 2)
        text = encoding == 1 ? utf16(data) : utf16("\xfe\xff" + data);
    else if (encoding == 3)
        text = QString::fromUtf8(data);
    else
        text = QString::fromLatin1(data);
    out.eightBit = encoding == 0;
    QStringList values = text.split(QChar(0), Qt::SkipEmptyParts);
    // Trimmed before the empty ones are removed, so a value of mere blanks leaves no stray " / ".
    for (QString& v : values) v = v.trimmed();
    values.removeAll(QString());
    out.text = values.join(" / ");
    return out;
}

// The tag's frames from their first byte, or nothing when it cannot be walked.
QByteArray tagFrames(TagLib::File& file, int& version) {
    file.seek(0);
    const TagLib::ByteVector h = file.readBlock(10);
    if (h.size() < 10 || !h.startsWith("ID3")) return {};
    const QByteArray head(h.data(), 10);
    version = head[3];
    const quint32 size = bigEndian(head, 6, 4, true);
    if (version < 2 || version > 4 || (head[5] & 0x80) || size > kMaxTag) return {};  // unsync
    // A file cut short gives fewer bytes than `size`, so the walk goes by the length of what was
    // read.
    const TagLib::ByteVector b = file.readBlock(size);
    QByteArray frames(b.data(), qsizetype(b.size()));
    if (version > 2 && (head[5] & 0x40) && frames.size() >= 4) {  // an extended header
        // The size counts its own four bytes in version 4 but not in version 3, where a size of 6
        // removes 10 bytes.
        const quint32 ext = bigEndian(frames, 0, 4, version == 4);
        frames.remove(0, qsizetype(version == 4 ? ext : ext + 4));
    }
    return frames;
}

// ID3v2.2 names its frames with three letters.
QByteArray modernId(const QByteArray& id) {
    static const QHash<QByteArray, QByteArray> names{
        {"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TAL", "TALB"}, {"TYE", "TYER"}, {"TCO", "TCON"}};
    // A three-letter id not in the table becomes empty, so the frame is stepped over like an
    // unwanted one.
    return id.size() == 3 ? names.value(id) : id;
}

}  // namespace

QHash<QByteArray, SalvagedText> salvageId3v2Text(TagLib::File& file, const QList<QByteArray>& ids) {
    QHash<QByteArray, SalvagedText> found;
    int version = 0;
    const QByteArray frames = tagFrames(file, version);
    const int idSize = version == 2 ? 3 : 4, headerSize = version == 2 ? 6 : 10;
    for (qsizetype at = 0; at + headerSize <= frames.size() && frames[at] != 0;) {
        const QByteArray id = modernId(frames.mid(at, idSize));
        const quint32 size =
            bigEndian(frames, int(at) + idSize, version == 2 ? 3 : 4, version == 4);
        // Compressed, encrypted or unsynchronised frames (format flags) are skipped.
        const bool plain = version == 2 || (frames[at + 9] & (version == 4 ? 0x0f : 0xc0)) == 0;
        if (size > quint32(frames.size() - at - headerSize)) break;
        // One past its bound was dropped, and said so, as TagLib read the tag.
        const bool bounded = std::int64_t(size) <= frameBound(id);
        if (plain && bounded && ids.contains(id) && !found.contains(id)) {
            const SalvagedText t = textOf(frames.mid(at + headerSize, qsizetype(size)));
            if (!t.text.isEmpty()) found.insert(id, t);
        }
        at += headerSize + qsizetype(size);
    }
    return found;
}

}  // namespace engine
