#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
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
