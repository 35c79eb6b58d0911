// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace TagLib {
class File;
}

namespace engine {

// A text frame read by hand, for what TagLib gives up on: TagLib stops reading
// a tag at a frame with an invalid id or an empty frame, and reads UTF-16
// without a byte-order mark (written by some encoders) as nothing.
struct SalvagedText {
    QString text;           // the values joined by " / "; for 8-bit text, Latin-1
    bool eightBit = false;  // encoding 0: `text` holds the bytes one per character
};

// Walks the frames of the ID3v2 tag at the start of `file` by their sizes alone
// and returns the first frame of each id in `ids` (ID3v2.3 names, also for
// ID3v2.2 tags) that holds text. UTF-16
// without a byte-order mark is read in the byte order its zero bytes show;
// invalid UTF-8 gets replacement characters. Tags with unsynchronisation, and
// compressed or encrypted frames, are left alone.
QHash<QByteArray, SalvagedText> salvageId3v2Text(TagLib::File& file, const QList<QByteArray>& ids);

}  // namespace engine
