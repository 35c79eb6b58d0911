// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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
    // The stream's own channel count where read()'s frames have another (mono
    // doubled to stereo); 0 where they agree.
    int streamChannels = 0;
    int ownChannels() const { return streamChannels ? streamChannels : channels; }
};

// What a scan of the whole stream found: its length, its average bitrate and
// its seek index. Handed to another decoder of the same file, it lets that one
// seek at once without a scan of its own.
struct StreamScan {
    std::int64_t frames = -1;  // the length in sample frames
    // False while the length is only the frame headers' count of a stream whose
    // format changes inside it: close, but only a whole decode makes it exact.
    bool exact = true;
    int bitrateKbps = 0;  // as StreamFormat's, the average for VBR
    bool vbr = false;
    std::vector<std::int64_t> index;  // file offsets of every `step`-th MPEG frame
    std::int64_t step = 0;
};

// One open MPEG audio stream. Not thread-safe: one thread uses one decoder.
// Every method may block on the file; none is called on the user-interface thread.
class Decoder {
  public:
    virtual ~Decoder() = default;
    virtual StreamFormat format() const = 0;
    // Scans the whole stream once, unless told its exact scan (adopt); later calls
    // return at once. The scan walks every frame header, reading the file
    // twice: 30 to 50 ms for an hour of audio from a warm disk cache, more
    // from a cold one; and decodes it whole (seconds an hour) where the
    // stream's rate or channel count changes inside it. Throws DecodeError
    // when the stream cannot be measured or the scan was cancelled.
    virtual StreamScan scan() = 0;
    // The frame headers' part of the scan alone, enough to seek by: where the
    // format changes inside the stream, its length is not yet exact.
    virtual StreamScan scanHeaders() { return scan(); }
    // Takes what another decoder's scan of the same file found, in place of a
    // scan of its own.
    virtual void adopt(const StreamScan& scan) = 0;
    // Ends a scan under way soon with a DecodeError; later reads end the
    // stream. The one method that may be called from another thread.
    virtual void cancel() noexcept {}
    // The exact length in sample frames, encoder delay and padding removed: what
    // read() gives from 0 to the end. Scans as scan() does.
    std::int64_t lengthFrames() { return scan().frames; }
    // Decodes up to `frames` interleaved float frames (format().channels each) into
    // out; returns the number written, 0 at the end of the stream. Frames of a
    // stream whose own format changes midway come converted to format(). A
    // damaged stretch is skipped; an error that cannot be passed ends the stream.
    virtual std::size_t read(float* out, std::size_t frames) = 0;
    // Moves to sample frame `frame` (clamped to the length), exact to the sample.
    // A seek past frame 0 in a stream neither scanned nor told its scan walks
    // its frame headers first; a seek to 0 never does. Throws DecodeError
    // when the file cannot be read there.
    virtual void seekFrame(std::int64_t frame) = 0;
    // The sample frame that the next read starts at.
    virtual std::int64_t tellFrame() const = 0;
};

// Opens `path` with libmpg123. Throws DecodeError when the path names no
// readable file or the file holds no MPEG audio. With `stereo`, every stream
// comes as two channels, mono doubled to both, so that tracks of either mode
// follow one another on one output.
std::unique_ptr<Decoder> openDecoder(const std::string& path, bool stereo = false);

}  // namespace engine
