// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/decode/Mpg123Decoder.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/LocalPath.h"
#include "engine/decode/MpegLayout.h"

namespace engine {

namespace {

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

Mpg123Decoder::Mpg123Decoder(const std::string& path, bool stereo)
    : file_(std::make_unique<BufferedFile>(path)), stereo_(stereo) {
    initLibrary();
    int err = MPG123_OK;
    handle_.reset(mpg123_new(nullptr, &err));
    if (!handle_) fail(std::string("libmpg123 failed: ") + mpg123_plain_strerror(err));
    audioEnd_ = audioEndOffset(*file_);
    configure();
    openStream();
}

void Mpg123Decoder::fail(const std::string& why) const {
    throw DecodeError(file_->path() + ": " + why);
}

void Mpg123Decoder::check(int result, const char* what) const {
    if (result != MPG123_OK)
        fail(std::string("libmpg123 refused ") + what + ": " + mpg123_plain_strerror(result));
}

void Mpg123Decoder::configure() {
    mpg123_handle* h = handle_.get();
    // Quiet: our caller reports errors in its own words. Tags are TagLib's job. Fuzzy seeking stays
    // off: its seeks land seconds away from where mpg123_tell says they are.
    check(mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2, 0.),
          "its flags");
    check(mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_FUZZY, 0.), "its flags");
    if (stereo_) check(mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO, 0.), "stereo");

    // After a seek, Layer III needs the frames before the target: the bit
    // reservoir reaches back up to 511 bytes, six frames of 32 kbit/s, plus one
    // for the overlap. Fewer leave the first frames after a seek wrong.
    check(mpg123_param(h, MPG123_PREFRAMES, 8, 0.), "the frames before a seek");
    // Room to resync across a damaged stretch or junk (the default is 1 KiB),
    // bounded so a file of noise is refused quickly and little junk is taken
    // for frames.
    check(mpg123_param(h, MPG123_RESYNC_LIMIT, 64 * 1024, 0.), "the resync limit");
    check(mpg123_format_none(h), "its formats");
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        check(mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32),
              "float output");
    check(mpg123_replace_reader_handle(h, &BufferedFile::readCallback, &BufferedFile::seekCallback,
                                       nullptr),
          "its reader");
}

void Mpg123Decoder::openStream() {
    mpg123_handle* h = handle_.get();
    if (mpg123_open_handle(h, file_.get()) != MPG123_OK)
        fail(std::string("libmpg123 cannot open it: ") + mpg123_strerror(h));
    long rate = 0;
    int channels = 0, encoding = 0;
    bool found = mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate > 0;
    if (!found && frameHeaderAtStart(*file_)) {
        // libmpg123 wants a second frame to confirm the first; a stream of one
        // frame gets a second try without that check, but only where the audio
        // starts, so no stray sync word in a foreign file passes for a frame.
        mpg123_close(h);
        check(mpg123_param(h, MPG123_ADD_FLAGS, MPG123_NO_READAHEAD, 0.), "its flags");
        found = mpg123_open_handle(h, file_.get()) == MPG123_OK &&
                mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate > 0;
    }
    if (!found) fail(kNotMpegAudio);
    // From here on every frame comes out in this one format.
    check(mpg123_format_none(h), "its formats");
    check(mpg123_format(h, rate, channels, MPG123_ENC_FLOAT_32), "float output");
    format_.sampleRate = rate;
    format_.channels = channels;
    mpg123_frameinfo info{};
    if (mpg123_info(h, &info) == MPG123_OK) {
        format_.bitrateKbps = info.bitrate;
        format_.vbr = info.vbr != MPG123_CBR;
        const bool mpeg1 = info.version == MPG123_1_0;
        samplesPerFrame_ = info.layer == 1 ? 384 : (info.layer == 2 || mpeg1) ? 1152 : 576;
        const int own = info.mode == MPG123_M_MONO ? 1 : 2;
        format_.streamChannels = own != channels ? own : 0;
    }
}

StreamFormat Mpg123Decoder::format() const {
    return format_;
}

StreamScan Mpg123Decoder::scanHeaders() {
    if (length_ < 0) walkHeaders();
    return scan_;
}

StreamScan Mpg123Decoder::scan() {
    if (length_ < 0) walkHeaders();
    if (!scan_.exact) {
        length_ = scan_.frames = countByDecoding();
        scan_.exact = true;
    }
    return scan_;
}

void Mpg123Decoder::walkHeaders() {
    mpg123_handle* h = handle_.get();
    // mpg123_scan walks every frame header (no decoding), fills the seek index and
    // returns to where it was.
    const int scanned = mpg123_scan(h);
    if (file_->cancelled()) fail("measuring it was cancelled");
    if (scanned != MPG123_OK) fail(std::string("cannot measure it: ") + mpg123_strerror(h));
    const off_t length = mpg123_length(h);
    if (length == MPG123_ERR) fail(std::string("cannot measure it: ") + mpg123_strerror(h));
    StreamScan found;
    // Below zero where a LAME tag claims more delay and padding than there is audio.
    found.frames = std::max<off_t>(length, 0);
    // The scan counts each frame in its own rate; where the format changes, the
    // output is converted to the first one, so only decoding gives its length.
    found.exact = !formatChanges();
    updateBitrate();
    found.bitrateKbps = format_.bitrateKbps;
    found.vbr = format_.vbr;
    off_t* offsets = nullptr;
    off_t step = 0;
    std::size_t fill = 0;
    if (mpg123_index(h, &offsets, &step, &fill) == MPG123_OK && fill > 0 && step > 0) {
        found.index.assign(offsets, offsets + fill);
        found.step = step;
    }
    scan_ = std::move(found);
    length_ = scan_.frames;
}

void Mpg123Decoder::adopt(const StreamScan& scan) {
    if (scan.frames < 0) return;
    scan_ = scan;
    length_ = scan.frames;
    format_.bitrateKbps = scan.bitrateKbps;
    format_.vbr = scan.vbr;
    useIndex();
}

// The index told is libmpg123's own: its seeks then go straight to a frame
// near the target. Without it they would walk every frame before the target.
void Mpg123Decoder::useIndex() {
    if (scan_.index.empty() || scan_.step <= 0) return;
    std::vector<off_t> offsets(scan_.index.begin(), scan_.index.end());
    // libmpg123 copies the table. Should it refuse it, seeks are as exact,
    // only slower: they walk from the last frame it indexed itself.
    mpg123_set_index(handle_.get(), offsets.data(), off_t(scan_.step), offsets.size());
}

// Compares the frames at the seek index's points (every few hundred frames) with
// the first: a cheap look for streams glued from different formats.
bool Mpg123Decoder::formatChanges() const {
    off_t* offsets = nullptr;
    off_t step = 0;
    std::size_t fill = 0;
    if (mpg123_index(handle_.get(), &offsets, &step, &fill) != MPG123_OK || fill < 2) return false;
    const int first = frameFormatKey(*file_, offsets[0]);
    for (std::size_t i = 1; i < fill; ++i) {
        const int bits = frameFormatKey(*file_, offsets[i]);
        if (bits >= 0 && bits != first) return true;
    }
    return false;
}

std::int64_t Mpg123Decoder::countByDecoding() {
    const std::int64_t resume = position_;
    position_ = mpg123_seek(handle_.get(), 0, SEEK_SET) == 0 ? 0 : reopen();
    ended_ = false;
    std::vector<float> scratch(16384);
    std::int64_t count = 0;
    while (const std::size_t n = read(scratch.data(), scratch.size() / 2)) {
        if (file_->cancelled()) break;
        count += std::int64_t(n);
    }
    if (file_->cancelled()) fail("measuring it was cancelled");
    // Back where it was: by the index the walk has just filled, or from the start.
    ended_ = false;
    const off_t landed = mpg123_seek(handle_.get(), off_t(resume), SEEK_SET);
    position_ = landed >= 0 && landed <= resume ? landed : reopen();
    if (position_ < resume) skipFrames(resume - position_);
    return count;
}

void Mpg123Decoder::updateBitrate() {
    const auto [frames, bytes] = audioFrameBytes();
    // Bytes over the time of all frames, encoder delay and padding included.
    const double seconds = double(frames) * samplesPerFrame_ / format_.sampleRate;
    if (seconds <= 0 || bytes <= 0) return;
    const int average = int(std::lround(double(bytes) * 8 / seconds / 1000));
    // A stream without a VBR header shows itself by an average away from the
    // first frame's rate; free format has no rate in its header at all.
    const bool offNominal = std::abs(average - format_.bitrateKbps) > format_.bitrateKbps / 20;
    if (format_.vbr || format_.bitrateKbps == 0 || offNominal) {
        format_.vbr = format_.vbr || (format_.bitrateKbps != 0 && offNominal);
        format_.bitrateKbps = average;
    }
}

// The frames the scan found and their bytes, walked header by header from
// each point of the seek index, so that whatever lies between or after the
// frames (junk skipped by a resync, padding, a cut-off frame) is not counted as
// audio. A frame past a resync within a stretch, and a stray frame of another
// kind than the first, are left out of both sums.
FrameRun Mpg123Decoder::audioFrameBytes() const {
    mpg123_handle* h = handle_.get();
    const std::int64_t frames = mpg123_framelength(h);
    off_t* offsets = nullptr;
    off_t step = 0;
    std::size_t fill = 0;
    if (mpg123_index(h, &offsets, &step, &fill) != MPG123_OK || fill == 0 || step <= 0)
        return {frames, audioEnd_};
    const int kind = frameKind(*file_, offsets[0]);
    FrameRun found;
    for (std::size_t i = 0; i < fill; ++i) {
        const std::int64_t left = frames - std::int64_t(i) * step;
        const FrameRun run =
            walkFrames(*file_, offsets[i], std::min<std::int64_t>(step, left), kind);
        found.frames += run.frames;
        found.bytes += run.bytes;
    }
    if (found.frames == 0)  // free format: no header tells a frame's size
        return {frames, audioEnd_ - offsets[0]};
    return found;
}

std::size_t Mpg123Decoder::read(float* out, std::size_t frames) {
    if (ended_ || frames == 0) return 0;
    mpg123_handle* h = handle_.get();
    const std::size_t frameBytes = sizeof(float) * std::size_t(format_.channels);
    auto* dst = reinterpret_cast<unsigned char*>(out);
    std::size_t doneBytes = 0;
    const std::size_t wantBytes = frames * frameBytes;
    int idle = 0;  // calls that gave nothing; a stream that never moves is ended
    while (doneBytes < wantBytes && idle < 64) {
        std::size_t got = 0;
        const int r = mpg123_read(h, dst + doneBytes, wantBytes - doneBytes, &got);
        doneBytes += got;
        idle = got > 0 ? 0 : idle + 1;
        if (r == MPG123_OK) continue;
        if (r == MPG123_NEW_FORMAT && formatStillOurs()) continue;
        ended_ = true;  // the end, an error past resync, or a format we cannot give
        break;
    }
    const std::size_t done = doneBytes / frameBytes;
    position_ += std::int64_t(done);
    return done;
}

bool Mpg123Decoder::formatStillOurs() const {
    long rate = 0;
    int channels = 0, encoding = 0;
    return mpg123_getformat(handle_.get(), &rate, &channels, &encoding) == MPG123_OK &&
           rate == format_.sampleRate && channels == format_.channels &&
           encoding == MPG123_ENC_FLOAT_32;
}

void Mpg123Decoder::seekFrame(std::int64_t frame) {
    if (frame > 0 && length_ < 0) walkHeaders();
    const std::int64_t target = frame <= 0 ? 0 : std::min(frame, length_);
    mpg123_handle* h = handle_.get();
    off_t landed = mpg123_seek(h, off_t(target), SEEK_SET);
    // In a damaged stream libmpg123 can land short of the target or past it (it
    // says where); from there, or from a point further back, decoding on
    // reaches it exactly. The points step back a second, then four times as
    // far each time, so a long file is not decoded from its start on the
    // player's thread for a landing a little off.
    for (std::int64_t back = format_.sampleRate; landed > target && back < target; back *= 4)
        landed = mpg123_seek(h, off_t(target - back), SEEK_SET);
    if (landed > target) landed = mpg123_seek(h, 0, SEEK_SET);
    // Even the start can be missed in noise; a stream opened again is there.
    if (landed > target) landed = reopen();
    if (landed < 0) fail(std::string("seek failed: ") + mpg123_strerror(h));
    position_ = landed;
    ended_ = false;
    if (position_ < target) skipFrames(target - position_);
    // Decoding on from a seek point can also end early there (a resync that
    // went another way); from the start it reaches the length.
    if (position_ < target && landed > 0) {
        position_ = reopen();
        ended_ = false;
        skipFrames(target - position_);
    }
}

// The stream from its start, as it was first opened: the frame at sample 0.
off_t Mpg123Decoder::reopen() {
    const StreamFormat measured = format_;  // the average bitrate stays
    mpg123_close(handle_.get());
    file_->seek(0, SEEK_SET);
    openStream();
    format_ = measured;
    if (length_ >= 0) useIndex();  // a new stream starts with an empty index
    return 0;
}

void Mpg123Decoder::skipFrames(std::int64_t frames) {
    std::vector<float> scratch(4096 * std::size_t(format_.channels));
    while (frames > 0) {
        const std::size_t n =
            read(scratch.data(), std::size_t(std::min<std::int64_t>(frames, 4096)));
        if (n == 0) break;
        frames -= std::int64_t(n);
    }
}

std::unique_ptr<Decoder> openDecoder(const std::string& path, bool stereo) {
    return std::make_unique<Mpg123Decoder>(path, stereo);
}

}  // namespace engine
