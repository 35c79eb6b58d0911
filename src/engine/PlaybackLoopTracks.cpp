// SPDX-License-Identifier: GPL-3.0-or-later
// The tracks: opening the file and the next one, their length scans, the
// joins that hand a next file over without a gap, and undoing the joins
// that a seek, a pause, a stop or a restart leaves unheard.
#include <algorithm>

#include "engine/LocalPath.h"
#include "engine/PlaybackLoop.h"
#include "engine/displays/VisualRing.h"

namespace engine {
namespace {

// The event's argument is 16-bit: a larger figure is held at the top, not wrapped.
qint16 kbpsArgument(int kbps) {
    return qint16(std::clamp(kbps, 0, 32767));
}

}  // namespace

bool PlaybackLoop::open() {
    try {
        decoding_ = std::make_shared<DecodedTrack>(path_, source_.open);
    } catch (const std::exception& e) {
        complain(path_, "cannot play", e.what());
        refusal_ = e.what();
        decoding_.reset();
        audible_.reset();
        joins_.clear();
        refused_ = true;
        next_.reset();
        return false;
    }
    audible_ = decoding_;
    ring_.setSampleRate(int(sampleRate()));
    contiguous_ = -1;
    infoSent_ = false;
    startScan(*decoding_);
    return true;
}

// Opens the file to follow the track heard and has its tags read and its
// length found while the current one plays. Files handed over after it and
// not yet heard give way to it: the output is cut back to the first join it
// can still reach, and the new file follows from there.
void PlaybackLoop::setNext(const QString& path) {
    awaitingName_ = false;
    if (refused_) return;
    if (!joins_.empty() && joins_.front().track->path() == path && joins_.size() == 1)
        return;  // on its way
    if (!joins_.empty() && state_ == State::Playing && then_ == Then::Nothing)
        unqueue(false, true);  // what is cut is handed again, up to the first join undone
    if (next_ && next_->path() == path) return;
    next_.reset();
    if (path.isEmpty()) return;
    try {
        next_ = std::make_shared<DecodedTrack>(path, source_.open);
    } catch (const std::exception& e) {
        complain(path, "cannot play", e.what());
        // What follows it is the window's to name; the end is held for it a
        // while, as after a move-on, not for ever.
        awaitingName_ = true;
        events_.nextRefused(track_, path);
        return;
    }
    startScan(*next_);
}

// Named ahead of time: only for the next file handed over and not heard yet,
// with nothing after it. A file that cannot open is said when it is named
// again, once `after` plays.
void PlaybackLoop::setFollowing(const QString& after, const QString& path) {
    if (path.isEmpty() || next_ || !decoding_ || decoding_ == audible_ ||
        decoding_->path() != after)
        return;
    try {
        next_ = std::make_shared<DecodedTrack>(path, source_.open);
    } catch (const std::exception&) {
        return;
    }
    startScan(*next_);
}

void PlaybackLoop::startScan(DecodedTrack& track) {
    track.scan = scanner_.scan(bytesOfPath(track.path()));
}

void PlaybackLoop::pollScan() {
    std::vector<std::shared_ptr<DecodedTrack>> tracks{audible_, next_};
    for (const Join& j : joins_) tracks.push_back(j.track);
    for (const auto& track : tracks) {
        if (!track || !track->scan) continue;
        // Tags come from the scan's thread: however slow, they delay only
        // the texts, never the sound.
        if (!track->tagsRead && track->scan->tagsRead()) {
            track->tags = track->scan->tags();
            track->tagsRead = true;
            if (track == audible_ && infoSent_) tellTags(track->tags);
        }
        const std::int64_t before = track->lengthFrames;
        if (!finishScan(*track)) continue;
        // A next file's figures wait until it is heard.
        if (track != audible_) continue;
        // An exact length after a close one is told only when it shows.
        const long rate = track->format().sampleRate;
        if (before < 0 || before / rate != track->lengthFrames / rate) reportStream(*track);
        // The seek that waited comes first among the commands, after any
        // fade-out under way.
        if (const auto micros = std::exchange(waitingSeek_, std::nullopt))
            pending_.push_front({.kind = Command::Kind::Seek, .track = track_, .micros = *micros});
    }
}

// The scan's figures are the track's, and its decoder seeks by them: the
// decoder that plays never scans. The frame headers' stage comes first where
// the exact length needs a whole decode. True when something came.
bool PlaybackLoop::finishScan(DecodedTrack& track) {
    const LengthScan& scan = *track.scan;
    const bool done = scan.done();
    if (!done && (track.lengthFrames >= 0 || !scan.seekable())) return false;
    const StreamScan found = done ? scan.result() : scan.headers();
    if (done) track.scan.reset();
    if (found.frames < 0) return track.lengthFrames < 0;  // said by the scanner
    track.decoder().adopt(found);
    track.lengthFrames = found.frames;
    track.lengthExact = found.exact;
    track.bitrateKbps = found.bitrateKbps;
    return true;
}

void PlaybackLoop::reportStream(const DecodedTrack& track) {
    const StreamFormat& format = track.format();
    // The average bitrate of a VBR stream is known only with the length.
    const int kbps = track.lengthFrames >= 0 ? track.bitrateKbps : format.bitrateKbps;
    // The track's own mode, whatever the output plays it as.
    events_.streamInfo(track_, kbpsArgument(kbps), qint32(format.sampleRate),
                       qint32(format.ownChannels()));
    if (track.lengthFrames >= 0)
        events_.lengthKnown(track_, qint32(track.lengthFrames / format.sampleRate),
                            track.lengthFrames * 1'000'000 / format.sampleRate);
}

// The next file goes on in the output's format, sample after sample:
// converted to it where its own differs.
bool PlaybackLoop::joinsWithoutGap() const {
    return bool(next_);
}

// Every frame of the file has been handed over: the next one's follow at once.
bool PlaybackLoop::joined() {
    if (then_ != Then::Nothing || !decoding_->ended() || aheadFrames() > 0 || !joinsWithoutGap())
        return false;
    try {
        next_->convertTo(stream_.sampleRate, stream_.channels);
    } catch (const std::exception& e) {
        complain(next_->path(), "cannot play", e.what());
        const QString path = next_->path();
        next_.reset();
        awaitingName_ = true;  // held a while for the window's next name, as in setNext
        events_.nextRefused(track_, path);
        return false;
    }
    joins_.push_back({pushed_, next_});
    decoding_ = std::move(next_);
    contiguous_ = -1;  // the timeline marks where it begins
    events_.followingWanted(track_, decoding_->path());
    return true;
}

// Joins handed over from stream frame `stream` on will not be heard: the file
// before them is fed from again, and the first of them follows it once more.
// Returns the stream frame of the first join undone; -1 when none was.
std::int64_t PlaybackLoop::unjoinFrom(std::int64_t stream) {
    if (joins_.empty() || joins_.back().stream < stream) return -1;
    std::int64_t first = -1;
    while (!joins_.empty() && joins_.back().stream >= stream) {
        first = joins_.back().stream;
        next_ = joins_.back().track;
        joins_.pop_back();
    }
    next_->jumpTo(0);
    decoding_ = joins_.empty() ? audible_ : joins_.back().track;
    return first;
}

// Every join not yet heard is undone: what is heard stays the track heard, and
// the next file is prepared again from its start. What the output still holds
// of it is the tail of a fade-out, never a move-on.
void PlaybackLoop::undoJoins() {
    if (joins_.empty()) return;
    // Its frames still in the output count on from the track heard.
    timeline_.forgetFrom(joins_.front().stream);
    unjoinFrom(joins_.front().stream);
    contiguous_ = -1;
}

void PlaybackLoop::jumpTo(std::int64_t trackFrame) {
    decoding_->jumpTo(trackFrame);
}

// Playback goes on from `trackFrame` with the next frame handed over: heard
// there even if nothing follows, with a tick once it is heard.
void PlaybackLoop::jumpHeardFrom(std::int64_t trackFrame) {
    timeline_.mark(pushed_, trackFrame);
    contiguous_ = trackFrame;
    ticks_.jumpAt(pushed_);
}

}  // namespace engine
