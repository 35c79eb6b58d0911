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

// The output format, fixed for the whole stream from its first frame.
struct StreamFormat {
    long sampleRate = 0;  // Hz
    int channels = 0;     // 1 or 2
    // kbit/s. For CBR the frames' rate, known at once. For VBR (and free format)
    // the average over the stream, known once lengthFrames() has returned; before
    // that, the first frame's rate. Call format() after lengthFrames() for it.
    int bitrateKbps = 0;
    // From a VBR header at once; for VBR without one, known after lengthFrames().
    bool vbr = false;
};

// One open MPEG audio stream. Not thread-safe: one thread uses one decoder.
// Every method may block on the file; none is called on the user-interface thread.
class Decoder {
  public:
    virtual ~Decoder() = default;
    virtual StreamFormat format() const = 0;
    // The exact length in sample frames, encoder delay and padding removed: what
    // read() gives from 0 to the end. The first call scans every frame header
    // (about 40 ms for an hour of audio); later calls return at once.
    virtual std::int64_t lengthFrames() = 0;
    // Decodes up to `frames` interleaved float frames (format().channels each) into
    // out; returns the number written, 0 at the end of the stream. Frames of a
    // stream whose own format changes midway come converted to format(). A
    // damaged stretch is skipped; an error that cannot be passed ends the stream.
    virtual std::size_t read(float* out, std::size_t frames) = 0;
    // Moves to sample frame `frame` (clamped to the length), exact to the sample.
    // Calls lengthFrames() first, so the first seek may scan. Throws DecodeError
    // when the file cannot be read there.
    virtual void seekFrame(std::int64_t frame) = 0;
    // The sample frame that the next read starts at.
    virtual std::int64_t tellFrame() const = 0;
};

// Opens `path` with libmpg123. Throws DecodeError when the path names no
// readable file or the file holds no MPEG audio.
std::unique_ptr<Decoder> openDecoder(const std::string& path);

}  // namespace engine
