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
//
// Bounded against hostile files: each ID3v2 frame is bounded before it is
// read or inflated (see Id3v2Bounds.h), a frame past its bound is dropped with
// one line on standard error and the rest is read; a tag that needs more
// memory than there is gets one line, and the file is named by its name.
// Every text comes cut by boundedText.
TrackTags readTags(const QString& path);

// What a file's name gives, without opening it: its name without the
// extension as the title.
TrackTags tagsOfName(const QString& path);

// The longest text a tag hands out, in UTF-16 units: any caption, bus reply
// or sound-server property stays quick to lay out and small to send.
constexpr int kMaxTagText = 2048;

// `text` made safe to show: a run of more than 30 combining marks (or
// joiners) on one letter keeps its first 30, and a text longer than
// kMaxTagText is cut at the last whole grapheme cluster that fits.
QString boundedText(const QString& text);

}  // namespace engine
