// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace engine {

struct TrackTags {
    QString title, artist, album, year, comment, genre;
    int trackNumber = 0;  // 0 when none
    // The embedded front cover (an ID3v2 picture of that type, else one of no
    // particular type) and its MIME type; empty when there is none, or when
    // it is unreasonably large.
    QByteArray cover;
    QString coverMime;
};

// Reads ID3v2, ID3v1 and APEv2 tags; 8-bit text is decoded as windows-1251 when
// it reads as Cyrillic words, Latin-1 otherwise. A file without a title gets its
// file name without the extension. Never throws; safe on any thread.
// Each field comes from the first tag that has it: ID3v2, then APEv2, then
// ID3v1. A field of several values reads "A / B" (of repeated ID3v2 frames, the
// first counts); the year is four digits; the genre is a name (ID3's numbered
// genres resolved); the track number is the first tag's that has one. A named pipe or other
// non-regular file is not opened.
TrackTags readTags(const QString& path);

}  // namespace engine
