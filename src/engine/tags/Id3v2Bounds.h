// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <taglib/id3v2frame.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/tiostream.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>

namespace engine {

// How large one ID3v2 frame's content may be, by its id (ID3v2.2 or later
// names): texts, comments and links 64 KiB, a picture 16 MiB, anything else
// 1 MiB. A frame past its bound is dropped.
std::int64_t frameBound(const QByteArray& id);

// TagLib names a frame's header for its own frames and factories only.
struct FrameHeaderName : TagLib::ID3v2::Frame {
    using Header = TagLib::ID3v2::Frame::Header;
};

// TagLib's frame factory with every frame bounded before TagLib copies or
// inflates it, one line on standard error for each frame dropped
// ("<file>: tag frame TIT2 too large, ignored"). Made afresh for each file.
//
// Why: TagLib 1.13 reads a tag no larger than the file, and a frame no larger
// than the tag, but it inflates a compressed frame (the zlib flag) whole,
// whatever the size it declares: a frame of a few KiB becomes GiBs. And it
// parses every frame however long, a megabyte of title included. Its factory
// lets us see only a frame's header, not its bytes, before the frame is made,
// so compressed frames are inflated here first, each no further than its
// bound and all together no further than the tag's budget; TagLib inflates
// only those that fitted. A dropped frame keeps its size, so the frames
// after it are read as before, and becomes an unknown frame of raw bytes,
// which nothing reads.
class BoundedFrameFactory : public TagLib::ID3v2::FrameFactory {
  public:
    // Walks the ID3v2 tag at the start of `stream`, if any, inflating its
    // compressed frames up to their bounds; `subject` names the file in the
    // lines said. The stream is left at its start, for TagLib.
    BoundedFrameFactory(TagLib::IOStream& stream, const QString& subject);
    ~BoundedFrameFactory() override;

  protected:
    bool updateFrame(FrameHeaderName::Header* header) const override;

  private:
    QString subject_;
    // All frames' content together, what is left of it.
    mutable std::int64_t budget_ = 0;
    // The inflated sizes of the compressed frames that fit, by their headers;
    // -1 for those that do not.
    QHash<QByteArray, std::int64_t> inflated_;
};

}  // namespace engine
