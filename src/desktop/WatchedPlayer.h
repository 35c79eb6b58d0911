// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

#include "engine/PlayerInterface.h"

namespace desktop {

// A track as the desktop is told of it: its file, its own number and its tags.
struct TrackInfo {
    QString path;        // empty: no track
    quint64 number = 0;  // counts the tracks started, the first is 1
    QString title, artist, album;
    qint32 trackNumber = 0;  // of the tags; 0 for none
    qint32 length = 0;       // exact, whole seconds, once known; else 0
    qint64 lengthUs = 0;     // the same to the microsecond
    QByteArray cover;        // the embedded front cover, empty for none
    QString coverMime;
    bool refused = false;  // it cannot be played
};

// The player as the window sees it, with what the desktop needs to know and the
// engine does not say: whether it plays, which track, the volume last set, and
// the position between the engine's whole-second ticks. Every call is handed
// on unchanged and every event passed up unchanged, so the window behaves as
// with the bare player. User-interface thread only.
class WatchedPlayer : public engine::PlayerInterface {
    Q_OBJECT
  public:
    enum class State { Stopped, Playing, Paused };

    explicit WatchedPlayer(std::unique_ptr<engine::PlayerInterface> inner,
                           QObject* parent = nullptr);

    void TrackFile(const QString& path) override;
    void Play() override;
    void Stop() override;
    void Pause() override;
    void Seek(qint32& seconds) override;
    void SeekExactly(qint64 micros) override;
    std::optional<qint64> heardMicros() const override { return inner_->heardMicros(); }
    void SetVolume(qint16 volume) override;
    void NextTrackFile(const QString& path) override { inner_->NextTrackFile(path); }
    void FollowingTrackFile(const QString& after, const QString& path) override {
        inner_->FollowingTrackFile(after, path);
    }
    void setDisplaysShown(bool shown) override { inner_->setDisplaysShown(shown); }
    const engine::VisualRing* visualRing() const override { return inner_->visualRing(); }

    State state() const { return state_; }
    // The file of the current track, empty before the first.
    QString track() const { return current_.path; }
    // A new number for each track started (TrackFile, a move-on).
    quint64 trackNumber() const { return current_.number; }
    // The exact length in seconds once known, else 0.
    qint32 length() const { return current_.length; }
    // The exact length in microseconds once known, else 0.
    qint64 lengthUs() const { return current_.lengthUs; }
    bool refused() const { return current_.refused; }
    // The track as last told whole: its file with its tags (and its length
    // when it came soon enough). Changes with metadataChanged only.
    const TrackInfo& shown() const { return shown_; }
    // The position heard, in microseconds: the engine's heard clock while
    // sound plays; else, and where the engine cannot tell, the last
    // whole-second tick plus the time played since, held short of the next
    // tick. A seek's place from the moment it is asked until it is heard.
    qint64 positionUs() const;

  signals:
    void stateChanged();
    // shown() has changed: a new track with its tags, or its length.
    void metadataChanged();
    void volumeSet(qint16 volume);
    void seeked(qint64 positionUs);

  private:
    void setState(State s);
    void tick(qint32 seconds);
    void seekTo(qint64 micros);
    void begin(TrackInfo track);
    void publishWhenWhole();
    void publish();

    std::unique_ptr<engine::PlayerInterface> inner_;
    State state_ = State::Stopped;
    quint64 started_ = 0;
    TrackInfo current_, shown_;
    std::optional<TrackInfo> next_;  // tags read ahead of a move-on
    bool awaitingTags_ = false;      // the current track's tags are still to come
    qint32 extrasNumber_ = 0;        // the extras before the next TagTexts
    QByteArray extrasCover_;
    QString extrasMime_;
    QTimer lengthWait_;  // how long a new track waits for its length before it is told
    qint32 tickSeconds_ = 0;
    QElapsedTimer sinceTick_;  // runs while playing
    qint64 heldUs_ = 0;        // played since the tick, up to the last pause
    qint64 seekUs_ = 0;        // the last seek's place
    QElapsedTimer sinceSeek_;  // since it was asked
};

}  // namespace desktop
