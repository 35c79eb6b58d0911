// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <vector>

// Runs a tool that makes a fixture (sox, lame); true when it ran and succeeded.
inline bool runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What SDL's disk driver wrote: the interleaved float samples handed to the device.
inline std::vector<float> readFloats(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> out(std::size_t(bytes.size()) / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
    return out;
}

// The level and pitch of a stretch of sound.
struct Measure {
    double rms = 0, hz = 0;
};

// The left channel's level and pitch over the last `seconds` of interleaved
// stereo samples at `rate`; zeros when there are fewer.
inline Measure lastStretch(const std::vector<float>& s, double seconds, int rate = 44100) {
    const std::size_t frames = std::size_t(seconds * rate);
    Measure m;
    if (s.size() < 2 * frames) return m;
    int crossings = 0;
    double energy = 0;
    for (std::size_t i = s.size() - 2 * frames + 2; i < s.size(); i += 2) {
        crossings += (s[i] >= 0) != (s[i - 2] >= 0);
        energy += double(s[i]) * s[i];
    }
    m.rms = std::sqrt(energy / double(frames));
    m.hz = crossings / 2.0 / seconds;
    return m;
}
