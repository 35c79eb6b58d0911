// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace desktop {

class Mpris;

// org.mpris.MediaPlayer2: who the player is, Raise and Quit. Every member is
// answered by the Mpris object that owns the adaptor.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
  public:
    explicit MprisRootAdaptor(Mpris& mpris);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("MP3 player"); }
    QString desktopEntry() const { return QStringLiteral("mp3player"); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const { return {QStringLiteral("audio/mpeg")}; }

  public slots:
    void Raise();
    void Quit();

  private:
    Mpris& mpris_;
};

// org.mpris.MediaPlayer2.Player: the transport, the track, the position and the volume.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
  public:
    explicit MprisPlayerAdaptor(Mpris& mpris);

    QString playbackStatus() const;
    double rate() const { return 1.0; }
    // The one rate is 1; 0 means pause, as the rules say; others are ignored.
    void setRate(double rate);
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    // Play starts the track, or the list's first entry when there is none.
    bool canPlay() const;
    // There is a track that can play.
    bool canPause() const;
    bool canSeek() const { return canPause(); }
    bool canControl() const { return true; }
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    bool shuffle() const;
    void setShuffle(bool on);

  public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri, const QDBusMessage& message);

  signals:
    void Seeked(qlonglong position);

  private:
    // Seeks that come faster than they can act are one: the last place asked,
    // reached once the calls queued now are done.
    void seekTo(qlonglong position);
    void seekNow();

    Mpris& mpris_;
    std::optional<qlonglong> pendingSeek_;
};

// org.freedesktop.DBus.Properties of the adaptors beside it: Get and GetAll as
// Qt's own, and a Set that refuses a value of the wrong kind or out of range
// with InvalidArgs (Qt's own converts it, or takes it silently).
class PropertiesAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
  public:
    explicit PropertiesAdaptor(Mpris& mpris);

  public slots:
    QDBusVariant Get(const QString& interface, const QString& name, const QDBusMessage& message);
    QVariantMap GetAll(const QString& interface, const QDBusMessage& message);
    void Set(const QString& interface, const QString& name, const QDBusVariant& value,
             const QDBusMessage& message);

  private:
    // The adaptor of `interface` and its property `name`; none sends the error.
    QObject* adaptorOf(const QString& interface, const QDBusMessage& message);
    void refuse(const QDBusMessage& message, QDBusError::ErrorType type, const QString& why);

    Mpris& mpris_;
};

// org.mp3player.Instance: what a second start of the program hands the first.
class InstanceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mp3player.Instance")
  public:
    explicit InstanceAdaptor(Mpris& mpris);

  public slots:
    // Opens a folder or an .mp3 file, as the command line does.
    void Open(const QString& path, const QDBusMessage& message);

  private:
    Mpris& mpris_;
};

}  // namespace desktop
