// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "engine/CommandQueue.h"
#include "engine/HeardClock.h"
#include "engine/PlayerEvents.h"
#include "engine/PlayerInterface.h"
#include "engine/TrackSource.h"
#include "engine/displays/VisualRing.h"
#include "engine/output/AudioOutput.h"

namespace engine {

class PlaybackLoop;

// The MP3 player: decodes with libmpg123 and plays through the system's sound on threads of
// its own. Lives on the user-interface thread; every method returns at once.
// Destroying it fades out what is playing and ends its threads: within 100 ms,
// unless its thread is at that moment opening a sound server that does not
// answer (given up after 2 s) or reading a file that stalls.
class Player : public PlayerInterface, private PlayerEvents {
    Q_OBJECT
  public:
    // Plays files through PulseAudio when a server answers, SDL2's drivers otherwise.
    explicit Player(QObject* parent = nullptr);
    // Plays files through `output`; a null output only keeps time.
    explicit Player(std::unique_ptr<AudioOutput> output, QObject* parent = nullptr);
    // Plays what `source` opens through `output` (tests).
    Player(std::unique_ptr<AudioOutput> output, TrackSource source, QObject* parent = nullptr);
    ~Player() override;

    void TrackFile(const QString& path) override;
    void Play() override;
    void Stop() override;
    void Pause() override;
    void Seek(qint32& seconds) override;
    void SeekExactly(qint64 micros) override;
    std::optional<qint64> heardMicros() const override;
    void SetVolume(qint16 volume) override;
    void NextTrackFile(const QString& path) override;
    void FollowingTrackFile(const QString& after, const QString& path) override;
    const VisualRing* visualRing() const override { return &ring_; }
    void setDisplaysShown(bool shown) override;

  private:
    void send(Command::Kind kind, int value = 0);
    void holdDisplays();
    // PlayerEvents, on the player's thread: each becomes a queued signal that
    // is dropped when another TrackFile has come since.
    void tagsRead(std::uint64_t track, const TrackTags& tags) override;
    void streamInfo(std::uint64_t track, qint16 kbps, qint32 hz, qint32 channels) override;
    void lengthKnown(std::uint64_t track, qint32 seconds, std::int64_t micros) override;
    void positionTick(std::uint64_t track, qint32 seconds) override;
    void visualsStarted(std::uint64_t track) override;
    void trackAdvanced(std::uint64_t track, const QString& path) override;
    void followingWanted(std::uint64_t track, const QString& after) override;
    void trackEnded(std::uint64_t track) override;
    void nextRefused(std::uint64_t track, const QString& path) override;
    void refused(std::uint64_t track, const TrackTags& tags, const QString& reason) override;
    void corkRequested(bool cork) override;
    // UI thread, at the displays' pace: the frame heard now, while sound
    // plays, and for a moment after, until the displays have come to rest.
    void emitVisual();
    // The displays are at rest: no more feeds until sound is heard again.
    void rest();
    template <typename F>
    void post(std::uint64_t track, F&& emitIt);

    VisualRing ring_;
    HeardClock heard_;
    QTimer visualTimer_;
    bool displaysShown_ = true;
    bool resting_ = true;         // the displays have been shown the rest after the sound
    std::int64_t lastHeard_ = 0;  // the stream frame last shown, and when
    std::int64_t lastHeardNs_ = 0;
    std::int64_t tailFromNs_ = -1;  // when the sound was found stopped
    std::shared_ptr<CommandQueue> commands_;
    std::uint64_t sent_ = 0;       // commands sent, on the user-interface thread
    std::uint64_t heldUntil_ = 0;  // while not 0: no feeds until sound started after this command
    std::atomic<std::uint64_t> track_{0};  // raised by each TrackFile
    std::unique_ptr<PlaybackLoop> loop_;
    std::thread thread_;
};

}  // namespace engine
