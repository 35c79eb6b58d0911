// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Makes small MPEG fixtures at test time with sox and lame in a temporary folder.
class Fixtures {
  public:
    Fixtures();
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A `seconds`-long sine (a second tone on the right) as a WAV at `rate` Hz with `channels`
    // channels; returns its path. The sample count is seconds * rate.
    QString wav(const QString& name, int rate, int channels, double seconds = 3);
    // Encodes `wav` with lame and the given options; returns the MP3's path.
    QString mp3(const QString& name, const QString& wav, const QStringList& lameOptions);
    // Writes `bytes` as a file of its own; returns the path.
    QString write(const QString& name, const QByteArray& bytes);
    QByteArray read(const QString& name) const;

  private:
    bool run(const QString& program, const QStringList& arguments);

    QTemporaryDir dir_;
    QString error_;
};
