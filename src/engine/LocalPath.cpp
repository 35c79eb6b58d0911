// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LocalPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace engine {

namespace {

// The length of the valid UTF-8 sequence at `p` (of `left` bytes), 0 if none.
int validSequence(const unsigned char* p, std::size_t left) {
    const unsigned char c = p[0];
    int n = 0;
    // Narrowed after some lead bytes to refuse overlong forms, values past U+10FFFF and encoded
    // surrogates. So ED B2 80 is escaped as three bytes and can't be mistaken for the escape
    // U+DC80.
    unsigned char low = 0x80, high = 0xbf;  // the second byte's bounds
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf)
        n = 2;
    else if (c >= 0xe0 && c <= 0xef)
        n = 3, low = c == 0xe0 ? 0xa0 : 0x80, high = c == 0xed ? 0x9f : 0xbf;
    else if (c >= 0xf0 && c <= 0xf4)
        n = 4, low = c == 0xf0 ? 0x90 : 0x80, high = c == 0xf4 ? 0x8f : 0xbf;
    else
        return 0;
    // The length is tested first, so p[1] is not read past the end.
    if (left < std::size_t(n) || p[1] < low || p[1] > high) return 0;
    for (int i = 2; i < n; ++i)
        if ((p[i] & 0xc0) != 0x80) return 0;
    return n;
}

}  // namespace

QString textOfPath(const char* bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const std::size_t size = std::strlen(bytes);
    QString out;
    std::size_t run = 0;  // start of the valid stretch not yet added
    for (std::size_t i = 0; i < size;) {
        const int n = validSequence(p + i, size - i);
        if (n > 0) {
            i += std::size_t(n);
            continue;
        }
        out += QString::fromUtf8(bytes + run, qsizetype(i - run));
        // Byte E9 becomes U+DCE9; ASCII is always valid, so nothing below U+DC80 arises.
        out += QChar(char16_t(0xdc00 + p[i]));
        run = ++i;
    }
    out += QString::fromUtf8(bytes + run, qsizetype(size - run));
    return out;
}

std::string bytesOfPath(const QString& path) {
    std::string out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        // After a high surrogate it is half of a real character: U+1F480 is D83D DC80 and must
        // stay whole.
        const bool escaped = c >= 0xdc80 && c <= 0xdcff &&
                             (i == 0 || !QChar::isHighSurrogate(path[i - 1].unicode()));
        if (!escaped) continue;
        out += path.mid(run, i - run).toStdString();
        out += char(c - 0xdc00);
        run = i + 1;
    }
    return out + path.mid(run).toStdString();
}

}  // namespace engine

namespace engine {

void complain(const QString& subject, const QString& reason) {
    // Built whole and written at once, so that lines from several threads
    // never interleave; straight to the file, past any message handler.
    const std::string line =
        "mp3player: " + bytesOfPath(subject) + ": " + reason.toStdString() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void complain(const QString& path, const char* what, const char* why) {
    QString reason = textOfPath(why);
    const QString named = path + QStringLiteral(": ");
    if (reason.startsWith(named)) reason = reason.mid(named.size());
    if (reason == QLatin1String(kNotMpegAudio)) return complain(path, reason);
    complain(path, QString::fromUtf8(what) + QStringLiteral(": ") + reason);
}

QString reasonOf(int errnum) {
    switch (errnum) {
        case ENOENT:
            return QStringLiteral("no such file or folder");
        case EACCES:
        case EPERM:
            return QStringLiteral("permission denied");
        case ENOTDIR:
            return QStringLiteral("not a folder");
        default:
            break;
    }
    QString text = QString::fromStdString(std::generic_category().message(errnum));
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

}  // namespace engine
