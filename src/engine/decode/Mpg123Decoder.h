// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mpg123.h>

#include <memory>
#include <string>

#include "engine/decode/BufferedFile.h"
#include "engine/decode/Decoder.h"
#include "engine/decode/MpegLayout.h"

namespace engine {

// Decodes MPEG-1, 2 and 2.5 audio, layers I to III, with libmpg123 reading through
// a BufferedFile. The output format is fixed by the first frame: later frames of
// another rate or channel count are converted to it by libmpg123 (channels mixed
// or doubled, rate resampled), and where that cannot be done the stream ends
// there. Encoder delay and padding from a LAME tag are removed, so the length is
// the number of frames read() gives. Throws DecodeError from the constructor only.
class Mpg123Decoder final : public Decoder {
  public:
    // With `stereo`, mono streams come doubled to two channels.
    explicit Mpg123Decoder(const std::string& path, bool stereo = false);

    StreamFormat format() const override;
    StreamScan scanHeaders() override;
    StreamScan scan() override;
    void adopt(const StreamScan& scan) override;
    void cancel() noexcept override { file_->cancel(); }
    std::size_t read(float* out, std::size_t frames) override;
    void seekFrame(std::int64_t frame) override;
    std::int64_t tellFrame() const override { return position_; }

  private:
    struct HandleDeleter {
        void operator()(mpg123_handle* h) const { mpg123_delete(h); }
    };

    // Throws DecodeError naming `what` when libmpg123 refused a setting.
    void check(int result, const char* what) const;
    void configure();
    void openStream();
    void walkHeaders();
    void useIndex();
    void updateBitrate();
    FrameRun audioFrameBytes() const;
    bool formatChanges() const;
    std::int64_t countByDecoding();
    void skipFrames(std::int64_t frames);
    off_t reopen();
    bool formatStillOurs() const;
    [[noreturn]] void fail(const std::string& why) const;

    // The file outlives the handle that reads from it.
    std::unique_ptr<BufferedFile> file_;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle_;
    StreamFormat format_;
    std::int64_t audioEnd_ = 0;  // file offset where trailing tags begin
    int samplesPerFrame_ = 1152;
    std::int64_t length_ = -1;  // -1 until scanned or told; maybe not exact (scan_)
    StreamScan scan_;           // once length_ is known
    std::int64_t position_ = 0;
    bool ended_ = false;
    bool stereo_ = false;
};

}  // namespace engine
