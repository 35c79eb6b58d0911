// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/LocalPath.h"
#include "engine/decode/Decoder.h"
#include "engine/decode/Resampler.h"
#include "engine/tags/TagReader.h"

namespace engine {

class LengthScan;

// One file on its way to the output: its decoder and format, the frames decoded
// ahead of the output and not yet handed over (with those handed over lately
// kept behind the head, to be handed over again after a cut), and its length
// once a scan has found it. Player thread only.
class DecodedTrack {
  public:
    // Opens `path` through `open`. Throws (DecodeError) when it cannot be played.
    template <typename Open>
    DecodedTrack(const QString& path, const Open& open) : path_(path) {
        decoder_ = open(bytesOfPath(path));
        format_ = decoder_->format();
        if (format_.sampleRate <= 0 || format_.channels < 1 || format_.channels > 2)
            throw DecodeError("no audio stream of one or two channels");
        // No seek here: a decoder's first seek may scan the whole file.
        headFrame_ = decoder_->tellFrame();
        rate_ = format_.sampleRate;
        channels_ = format_.channels;
    }

    const QString& path() const { return path_; }
    Decoder& decoder() { return *decoder_; }
    // The file's own format, whatever its frames are converted to.
    const StreamFormat& format() const { return format_; }

    // Its frames from now on come at `rate` with `channels` each, converted
    // from the file's own where they differ (libsoxr for the rate), so that it
    // follows a track of that format on one output. Every frame figure below
    // (the head, the length, a jump) then counts those frames. What was
    // decoded is dropped: a jump is to follow, unless nothing was decoded yet.
    void convertTo(long rate, int channels);
    // Its frames' rate and channel count: the file's own unless converted.
    long rate() const { return rate_; }
    int channels() const { return channels_; }
    // The length in its frames; -1 until known.
    std::int64_t length() const;

    // Decodes until at least `frames` are ahead or the stream ends; drops what
    // lies more than `kept` frames behind the head.
    void fill(std::size_t frames, std::size_t kept);
    // Goes to track frame `frame`; what was decoded is dropped. Past frame 0
    // only once the length is known: the decoder then seeks without a scan.
    void jumpTo(std::int64_t frame);
    // Frames decoded and not yet handed over, from head() on.
    std::size_t ahead() const { return (ahead_.size() - head_) / std::size_t(channels()); }
    const float* head() const { return ahead_.data() + head_; }
    // The track frame at the head.
    std::int64_t headFrame() const { return headFrame_; }
    void consume(std::size_t frames);
    // Moves the head back up to `frames` frames over what was kept; returns how far.
    std::size_t rewind(std::size_t frames);
    // The decoder has nothing more.
    bool ended() const { return ended_; }

    std::shared_ptr<LengthScan> scan;  // while the length is being found
    std::int64_t lengthFrames = -1;    // the file's own frames; -1 until known
    bool lengthExact = false;          // not only the frame headers' count
    int bitrateKbps = 0;               // the average, once the length is known
    TrackTags tags;                    // read by the scan, ahead of the sound
    bool tagsRead = false;             // `tags` have come

  private:
    // A file frame as its frames count it, and back.
    std::int64_t toOwn(std::int64_t frame) const;
    std::int64_t fromOwn(std::int64_t frame) const;
    void decodeMore();

    QString path_;
    long rate_ = 0;
    int channels_ = 0;
    std::unique_ptr<Resampler> resampler_;  // while the rate is converted
    std::vector<float> raw_;                // the decoder's frames, to be converted
    std::unique_ptr<Decoder> decoder_;
    StreamFormat format_;
    std::vector<float> ahead_;
    std::size_t head_ = 0;  // in samples
    std::int64_t headFrame_ = 0;
    bool ended_ = false;
};

}  // namespace engine
