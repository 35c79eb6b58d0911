// SPDX-License-Identifier: GPL-3.0-or-later
// The ID3v2 text salvage and the code-page rule on raw bytes.
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>

#include "engine/tags/CodePage.h"
#include "engine/tags/Id3v2Bounds.h"
#include "engine/tags/Id3v2Salvage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool cyrillic = engine::readsAsCyrillic(bytes);
    for (const QString& text : {engine::decode8Bit(bytes, cyrillic), engine::decode8Bit(bytes)})
        if (text.contains(QChar(0))) __builtin_trap();  // ends at the first NUL

    TagLib::ByteVector vector(reinterpret_cast<const char*>(data), unsigned(size));
    TagLib::ByteVectorStream stream(vector);
    // As the tag reader reads: TagLib's own factory inflates any bomb whole.
    engine::BoundedFrameFactory factory(stream, QStringLiteral("input"));
    TagLib::MPEG::File file(&stream, &factory, false);
    const auto found = engine::salvageId3v2Text(file, {"TIT2", "TPE1", "TALB"});
    for (const auto& t : found)
        if (t.text.isEmpty()) __builtin_trap();  // only frames that hold text
    return 0;
}
