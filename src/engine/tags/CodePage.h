// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace engine {

// 8-bit tag text (ID3v1 fields, ID3v2 frames marked Latin-1) comes in whatever
// code page the tagger used. Two are told apart here, by the shape of words:
//   - a word that mixes ASCII letters with high bytes ("Björk") is Latin-1;
//   - a word of two or more high bytes that are all windows-1251 letters, either
//     all capitals or lower case after the first letter ("Кино", "ДДТ"), reads
//     as Cyrillic;
//   - any other word with high bytes (Korean, Japanese, ...) is not Cyrillic.
// The text is windows-1251 when at least one word reads as Cyrillic and no word
// says otherwise; in every other case it is Latin-1. A tagger writes all fields
// of a tag in one code page, so callers judge a tag's fields together.
// Pure functions, any thread.
bool readsAsCyrillic(const QByteArray& bytes);

// Decodes `bytes` as windows-1251 or Latin-1; stops at the first NUL and trims
// white space.
QString decode8Bit(const QByteArray& bytes, bool cyrillic);
// The same, judging the bytes alone.
QString decode8Bit(const QByteArray& bytes);

}  // namespace engine
