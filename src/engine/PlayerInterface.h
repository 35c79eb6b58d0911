// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace engine {

class VisualRing;

// What the window asks of a player, and what it hears back.
//
// Every method is called on the user-interface thread and returns at once: no
// file is opened, read or scanned, and no device is opened, on the caller's
// thread. Every signal is delivered on the user-interface thread (queued), one
// at a time, and the engine holds no lock while it is delivered.
class PlayerInterface : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~PlayerInterface() override = default;

    // The file that the next Play starts. Replaces the current track.
    virtual void TrackFile(const QString& path) = 0;
    // Starts the track from its beginning; resumes where a Pause halted it.
    virtual void Play() = 0;
    // Ends playback; the next Play starts from the beginning. From the call
    // on, VisualData is not raised until sound plays again.
    virtual void Stop() = 0;
    // Halts where it is; a second Pause (or Play) resumes there. VisualData
    // rests from the call as after Stop, and comes again as the sound resumes.
    virtual void Pause() = 0;
    // Moves playback to second `seconds`, clamped to 0 .. length. The argument
    // is passed by reference, as the window's callers expect; it is not written.
    virtual void Seek(qint32& seconds) = 0;
    // Moves playback to the microsecond `micros` of the track, clamped as Seek.
    virtual void SeekExactly(qint64 micros) {
        qint32 seconds = qint32(std::clamp<qint64>(micros / 1'000'000, 0, INT32_MAX));
        Seek(seconds);
    }
    // The place in the track being heard now, to the microsecond; none while
    // no sound of it is heard (stopped, paused, not yet started), or when the
    // player cannot tell.
    virtual std::optional<qint64> heardMicros() const { return std::nullopt; }
    // 0 .. 100, 100 is full scale; starts at 100.
    virtual void SetVolume(qint16 volume) = 0;
    // The file that follows the one playing when it has been heard to its end,
    // joined to it without a gap where their formats agree; "" for none. Any
    // TrackFile clears it. Without it a track ends in silence, as ever.
    virtual void NextTrackFile(const QString& path) { Q_UNUSED(path); }
    // The file that follows `after`, the next file once it is heard, named
    // ahead of time as FollowingWanted asks; "" for none. Ignored unless
    // `after` is the next file, handed over and not yet heard, with nothing
    // named after it; NextTrackFile, once `after` plays, still decides.
    virtual void FollowingTrackFile(const QString& after, const QString& path) {
        Q_UNUSED(after);
        Q_UNUSED(path);
    }

    // The samples being heard, for the scope and the level meters; null when
    // the player has none (a test double). Lives as long as the player.
    virtual const VisualRing* visualRing() const { return nullptr; }
    // Whether any display can be seen (shown, in a window that is exposed):
    // while none can, VisualData is not raised and the player's pace sleeps.
    virtual void setDisplaysShown(bool) {}

  signals:
    // Bitrate in kbit/s (the average for VBR), sample rate in Hz, channel count.
    void StreamInfo(qint16 bitrateKbps, qint32 sampleRateHz, qint32 channels);
    // Title (the file name without extension when the file has none), artist,
    // album, year, comment, genre.
    void TagTexts(const QString& title, const QString& artist, const QString& album,
                  const QString& year, const QString& comment, const QString& genre);
    // Just before each TagTexts: the track number of the tags (0 for none) and
    // their embedded front cover with its MIME type (both empty for none).
    void TagExtras(qint32 trackNumber, const QByteArray& cover, const QString& coverMime);
    // The length in whole seconds (truncated); before any nonzero PositionTick.
    // Where the format changes inside a stream, the frame headers' count
    // comes first and the exact length, should its second differ, after it.
    void LengthKnown(qint32 seconds);
    // Right before each LengthKnown: the length to the microsecond.
    void ExactLength(qint64 micros);
    // At the displays' pace (VisualRing::kFrameMs) while sound plays and the displays can be seen,
    // and for under a second after the sound stops, to bring them to rest. The value is the low 32
    // bits of the stream frame being heard when it was raised: frames are counted from the player's
    // start over every track. Hand it unchanged to Scope::Feed and LevelMeter::Feed, which read the
    // visualRing() frames that end there.
    void VisualData(qint32 value);
    // The position now heard, whole seconds (truncated), when it changes and after a seek.
    void PositionTick(qint32 seconds);
    // The next file's first sample is being heard: it plays now, and its
    // TagTexts, StreamInfo and LengthKnown (when known) have come before this.
    void TrackAdvanced(const QString& path);
    // The next file `after` has been handed over whole or in part and will
    // be heard soon: what follows it may be named now (FollowingTrackFile),
    // so that a track shorter than the output's queue is followed without a
    // gap. Named only once it is heard (NextTrackFile), a short one would
    // end before what follows it could be opened.
    void FollowingWanted(const QString& after);
    // The last sample of the track has been heard and no next file follows:
    // playback rests as after Stop. Not raised after Stop.
    void TrackEnded();
    // The next file cannot be played (said on standard error); it will not be.
    void NextTrackRefused(const QString& path);
    // The track of the last TrackFile cannot be played: nothing plays. Comes
    // last after TagTexts (its name), StreamInfo(0, 0, 0), LengthKnown(0) and
    // PositionTick(0); the reason, also on standard error, is `reason`.
    void TrackRefused(const QString& reason = {});
    // The sound server asks the music to pause for a while (`cork`, e.g. a
    // call comes in), or says it may go on: the window acts as its Pause does.
    void CorkRequested(bool cork);
};

}  // namespace engine
