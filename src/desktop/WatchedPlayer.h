#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "engine/PlayerInterface.h"

namespace desktop {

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
    void SetVolume(qint16 volume) override;
    void NextTrackFile(const QString& path) override;
    void setDisplaysShown(bool shown) override { inner_->setDisplaysShown(shown); }
    const engine::VisualRing* visualRing() const override { return inner_->visualRing(); }

    State state() const { return state_; }
    // The file of the current track, empty before the first.
    QString track() const { return track_; }
    // Counts the tracks started: a new number for each TrackFile.
    quint64 trackNumber() const { return trackNumber_; }
    // The exact length in seconds once known, else 0.
    qint32 length() const { return length_; }
    QString title() const { return title_; }
    QString artist() const { return artist_; }
    // The position heard, in microseconds: the last whole-second tick plus the
    // time played since, held short of the next tick.
    qint64 positionUs() const;

  signals:
    void stateChanged();
    // A new track, its tags, or its length.
    void metadataChanged();
    void volumeSet(qint16 volume);
    void seeked(qint64 positionUs);

  private:
    void setState(State s);
    void tick(qint32 seconds);

    std::unique_ptr<engine::PlayerInterface> inner_;
    State state_ = State::Stopped;
    QString track_, title_, artist_;
    quint64 trackNumber_ = 0;
    qint32 length_ = 0;
    qint32 tickSeconds_ = 0;
    QElapsedTimer sinceTick_;  // runs while playing
    qint64 heldUs_ = 0;        // played since the tick, up to the last pause
};

}  // namespace desktop
