#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

// Thrown by a decoder with a sentence that says what is wrong with the file.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StreamFormat {
    long sampleRate = 0;   // Hz
    int channels = 0;      // 1 or 2
    int bitrateKbps = 0;   // the average for VBR
    bool vbr = false;
};

// One open MPEG audio stream. Not thread-safe: one thread uses one decoder.
// Every method may block on the file; none is called on the user-interface thread.
class Decoder {
public:
    virtual ~Decoder() = default;
    virtual StreamFormat format() const = 0;
    // The exact length in sample frames; may scan the whole file (the first call).
    virtual std::int64_t lengthFrames() = 0;
    // Decodes up to `frames` interleaved float frames (format().channels each) into
    // out; returns the number written, 0 at the end of the stream.
    virtual std::size_t read(float* out, std::size_t frames) = 0;
    // Moves to sample frame `frame` (clamped to the length), exact to the sample.
    virtual void seekFrame(std::int64_t frame) = 0;
    // The sample frame that the next read starts at.
    virtual std::int64_t tellFrame() const = 0;
};

// Opens `path` with libmpg123. Throws DecodeError when the path names no
// readable file or the file holds no MPEG audio.
std::unique_ptr<Decoder> openDecoder(const std::string& path);

}  // namespace engine
