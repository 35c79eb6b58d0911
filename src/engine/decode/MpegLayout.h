// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/decode/BufferedFile.h"

// Where the audio lies in an MPEG audio file, read from its bytes without
// decoding. Pure reads (BufferedFile::readAt); any thread that owns the file.
namespace engine {

// The offset after an ID3v2 tag at the start of the file, 0 if there is none.
std::int64_t audioStartOffset(const BufferedFile& file);
// The file's size less the ID3v1, APEv2 and Lyrics3v2 tags stacked at its end.
std::int64_t audioEndOffset(const BufferedFile& file);
// Whether a valid MPEG audio frame header sits at audioStartOffset().
bool frameHeaderAtStart(const BufferedFile& file);
// Whether one starts within the first `span` bytes from audioStartOffset():
// real files may have junk before their first frame.
bool frameHeaderNearStart(const BufferedFile& file, std::size_t span);
// The header fields of the frame at `offset` that fix the output format
// (version, sample rate, mono or not) as one number; -1 if no frame is there.
int frameFormatKey(const BufferedFile& file, std::int64_t offset);

// A run of MPEG audio frames, each header followed by its frame.
struct FrameRun {
    std::int64_t frames = 0;
    std::int64_t bytes = 0;
};
// The header fields that make frames of one stream (version, layer, sample
// rate) of the frame at `offset` as one number; -1 if no frame is there.
int frameKind(const BufferedFile& file, std::int64_t offset);
// Walks up to `count` frames of kind `kind` from `offset` by their headers,
// summing their sizes; stops early where no such header follows (junk, the
// file's end, or a free-format frame, whose size no header tells).
FrameRun walkFrames(const BufferedFile& file, std::int64_t offset, std::int64_t count, int kind);

}  // namespace engine
