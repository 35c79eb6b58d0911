// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tags/Id3v2Bounds.h"

#include <taglib/id3v2synchdata.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

#include "engine/LocalPath.h"

namespace engine {

namespace {

constexpr std::int64_t kTextBound = 64 << 10;
constexpr std::int64_t kPictureBound = 16 << 20;
constexpr std::int64_t kOtherBound = 1 << 20;
// All frames together: the file's size a few times over (compressed text
// inflates some), at least 1 MiB, at most 64 MiB.
constexpr std::int64_t kBudgetPerFileByte = 4;
constexpr std::int64_t kLeastBudget = 1 << 20;
constexpr std::int64_t kMostBudget = 64 << 20;

using Header = FrameHeaderName::Header;

// A compressed frame as both this walk and TagLib's factory see its header.
QByteArray keyOf(const Header& h) {
    const TagLib::ByteVector id = h.frameID();
    return QByteArray(id.data(), qsizetype(id.size())) + ':' + QByteArray::number(h.frameSize()) +
           ':' + QByteArray::number(h.version());
}

// What zlib makes of `in`, counted as TagLib 1.13 inflates it (from the
// frame's content to the end of what it is handed, until the stream ends or
// stalls), but no further than `limit`: past it, limit + 1.
std::int64_t inflatedSize(const TagLib::ByteVector& in, std::int64_t limit) {
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return limit + 1;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = uInt(std::min<std::size_t>(in.size(), UINT_MAX));
    std::array<Bytef, 16384> out;
    std::int64_t total = 0;
    for (;;) {
        s.next_out = out.data();
        s.avail_out = uInt(out.size());
        const int result = inflate(&s, Z_NO_FLUSH);
        total += std::int64_t(out.size() - s.avail_out);
        if (total > limit || result != Z_OK || s.avail_out != 0) break;
    }
    inflateEnd(&s);
    return std::min(total, limit + 1);
}

}  // namespace

std::int64_t frameBound(const QByteArray& id) {
    if (id == "APIC" || id == "PIC") return kPictureBound;
    if (id.startsWith('T') || id.startsWith('W') || id == "COMM" || id == "COM" || id == "USLT" ||
        id == "ULT")
        return kTextBound;
    return kOtherBound;
}

BoundedFrameFactory::BoundedFrameFactory(TagLib::IOStream& stream, const QString& subject)
    : subject_(subject) {
    const std::int64_t fileSize = std::max<long>(stream.length(), 0);
    budget_ = std::clamp(fileSize * kBudgetPerFileByte, kLeastBudget, kMostBudget);
    stream.seek(0);
    const TagLib::ByteVector head = stream.readBlock(10);
    if (head.size() < 10 || !head.startsWith("ID3")) return;
    const unsigned version = static_cast<unsigned char>(head[3]);
    if (version < 2 || version > 4) return;
    std::int64_t size = 0;
    for (unsigned i = 6; i < 10; ++i) size = size << 7 | (head[i] & 0x7f);
    // No larger than the file, as TagLib reads it.
    size = std::min(size, fileSize - 10);
    if (size <= 0) return;
    const TagLib::ByteVector tag = stream.readBlock(static_cast<unsigned long>(size));
    stream.seek(0);
    const unsigned flags = static_cast<unsigned char>(head[5]);
    const TagLib::ByteVector frames =
        (flags & 0x80) && version <= 3 ? TagLib::ID3v2::SynchData::decode(tag) : tag;
    unsigned length = frames.size();
    unsigned at = 0;
    if ((flags & 0x40) && version >= 3 && frames.size() >= 4) {  // an extended header
        const unsigned extended = TagLib::ID3v2::SynchData::toUInt(frames.mid(0, 4));
        if (extended <= frames.size()) at = extended, length -= extended;
    }
    if ((flags & 0x10) && version == 4 && length >= 10) length -= 10;  // a footer
    // The frames one after another, as TagLib walks them.
    const unsigned headerSize = TagLib::ID3v2::Frame::headerSize(version);
    std::int64_t left = budget_;
    while (length > headerSize && at < length - headerSize && frames.at(at) != 0) {
        const TagLib::ByteVector rest = frames.mid(at);
        const Header h(rest, version);
        if (h.frameID().size() != (version < 3 ? 3u : 4u) ||
            h.frameSize() <= (h.dataLengthIndicator() ? 4u : 0u) || h.frameSize() > rest.size())
            break;
        if (h.compression() && !h.encryption()) {
            TagLib::ByteVector in = rest;
            if (version == 4 && ((flags & 0x80) || h.unsynchronisation()))
                in = TagLib::ID3v2::SynchData::decode(rest.mid(headerSize, h.frameSize()));
            else
                in = rest.mid(headerSize);
            const TagLib::ByteVector id = h.frameID();
            const std::int64_t limit =
                std::min(frameBound(QByteArray(id.data(), qsizetype(id.size()))), left);
            const std::int64_t n = in.size() > 4 ? inflatedSize(in.mid(4), limit) : 0;
            const QByteArray key = keyOf(h);
            // Two frames of one header: both fit, or neither is inflated.
            const bool fits = n <= limit && !inflated_.contains(key);
            inflated_.insert(key, fits ? n : -1);
            if (fits) left -= n;
        }
        at += h.frameSize() + headerSize;
    }
}

BoundedFrameFactory::~BoundedFrameFactory() = default;

bool BoundedFrameFactory::updateFrame(Header* header) const {
    const TagLib::ByteVector id = header->frameID();
    const QByteArray name(id.data(), qsizetype(id.size()));
    std::int64_t size = header->frameSize();
    bool fits = size <= frameBound(name);
    if (header->compression() && !header->encryption()) {
        size = inflated_.value(keyOf(*header), -1);
        fits = size >= 0;
    }
    fits = fits && size <= budget_;
    if (fits) {
        budget_ -= size;
        return FrameFactory::updateFrame(header);
    }
    complain(subject_,
             QStringLiteral("tag frame %1 too large, ignored").arg(QString::fromLatin1(name)));
    // Of the same size, so that the frames after it are read, but of no known
    // id and with no flags: TagLib keeps its raw bytes and inflates nothing.
    const unsigned version = header->version();
    const unsigned frameSize = header->frameSize();
    TagLib::ByteVector plain(version < 3 ? "XXX" : "XXXX");
    if (version == 4)
        plain.append(TagLib::ID3v2::SynchData::fromUInt(frameSize));
    else if (version == 3)
        plain.append(TagLib::ByteVector::fromUInt(frameSize));
    else
        plain.append(TagLib::ByteVector::fromUInt(frameSize).mid(1, 3));
    if (version >= 3) plain.append(TagLib::ByteVector(2, '\0'));
    header->setData(plain, version);
    return false;
}

}  // namespace engine
