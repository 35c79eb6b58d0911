#pragma once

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
// The header fields of the frame at `offset` that fix the output format
// (version, sample rate, mono or not) as one number; -1 if no frame is there.
int frameFormatKey(const BufferedFile& file, std::int64_t offset);

}  // namespace engine
