// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"

#include <QFile>
#include <QProcess>

// Builds test audio by running sox and lame, and keeps every file in one temporary folder.
// Failures do not stop anything: they land in error_, and wav(), mp3() and write() return a path
// even then. A caller can therefore make a whole batch and check ok() once at the end.
Fixtures::Fixtures() {
    if (!dir_.isValid()) error_ = "cannot make a temporary folder";
}

bool Fixtures::run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    // A program that cannot be started also makes waitForFinished() return false, so a missing sox
    // or lame is reported here, as is one that runs for over 60 s.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = program + " " + arguments.join(' ') + " failed: " + p.readAllStandardError();
        return false;
    }
    return true;
}

QString Fixtures::wav(const QString& name, int rate, int channels, double seconds) {
    const QString out = path(name);
    // Left and right carry different tones, so a swap or a mix shows.
    QStringList args{"-n",
                     "-r",
                     QString::number(rate),
                     "-c",
                     QString::number(channels),
                     "-b",
                     "16",
                     out,
                     "synth",
                     QString::number(seconds),
                     "sine",
                     "440"};
    // In sox's synth, the second sine applies to the second channel.
    if (channels == 2)
        args << "sine"
             << "1250";
    run("sox", args << "gain"
                    << "-6");
    return out;
}

QString Fixtures::mp3(const QString& name, const QString& wav, const QStringList& lameOptions) {
    const QString out = path(name);
    run("lame", QStringList{"--quiet"} + lameOptions + QStringList{wav, out});
    return out;
}

QString Fixtures::write(const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        error_ = "cannot write " + f.fileName();
    return f.fileName();
}

QByteArray Fixtures::read(const QString& name) const {
    QFile f(path(name));
    // A file that cannot be opened reads as empty and leaves error_ alone.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
