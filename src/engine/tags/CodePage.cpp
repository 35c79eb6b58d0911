// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tags/CodePage.h"

#include <QStringDecoder>

namespace engine {

namespace {

// windows-1251 letters outside 0xC0..0xFF: Ё ё and the Ukrainian and
// Belarusian letters Ў ў Ґ ґ Є є Ї ї І і.
constexpr unsigned char kExtraUpper[] = {0xA8, 0xA1, 0xA5, 0xAA, 0xAF, 0xB2};
constexpr unsigned char kExtraLower[] = {0xB8, 0xA2, 0xB4, 0xBA, 0xBF, 0xB3};

bool isIn(unsigned char b, const unsigned char (&set)[6]) {
    for (unsigned char c : set)
        if (b == c) return true;
    return false;
}

bool isUpper1251(unsigned char b) {
    return (b >= 0xC0 && b <= 0xDF) || isIn(b, kExtraUpper);
}
// No upper limit is needed, as an unsigned char ends at 0xFF, the last lower-case letter.
bool isLower1251(unsigned char b) {
    return b >= 0xE0 || isIn(b, kExtraLower);
}
// Setting bit 0x20 folds capitals onto lower case: 'A' 0x41 becomes 0x61. High bytes stay above
// 'z', so they never pass.
bool isAsciiLetter(unsigned char b) {
    return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
}
bool isWordByte(unsigned char b) {
    return b >= 0x80 || isAsciiLetter(b);
}

enum class Word { Neutral, Cyrillic, NotCyrillic };

// Expects a run of word bytes. CA E8 ED EE ("Кино") clears allUpper at its second byte but keeps
// restLower, so it is Cyrillic; CA E8 CD clears both and is not.
Word classify(const unsigned char* w, int n) {
    bool ascii = false, high = false;
    for (int i = 0; i < n; ++i) (w[i] >= 0x80 ? high : ascii) = true;
    if (!high) return Word::Neutral;
    if (ascii) return Word::NotCyrillic;  // "Björk"
    bool allUpper = true, restLower = true;
    for (int i = 0; i < n; ++i) {
        if (!isUpper1251(w[i]) && !isLower1251(w[i])) return Word::NotCyrillic;
        allUpper = allUpper && isUpper1251(w[i]);
        restLower = restLower && (i == 0 || isLower1251(w[i]));
    }
    // Comes after the letter check, so a lone high byte that is no windows-1251 letter still
    // counts against Cyrillic.
    if (n < 2) return Word::Neutral;  // one letter says little: "à", "в"
    return allUpper || restLower ? Word::Cyrillic : Word::NotCyrillic;
}

QByteArray untilNul(const QByteArray& bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

}  // namespace

// Neutral words leave the verdict to the others, so empty or pure ASCII input gives false.
bool readsAsCyrillic(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int n = int(bytes.size());
    bool cyrillic = false;
    for (int i = 0; i < n;) {
        if (!isWordByte(p[i])) {
            ++i;
            continue;
        }
        // p[i] is a word byte here, so end passes i and the outer loop always advances.
        int end = i;
        while (end < n && isWordByte(p[end])) ++end;
        const Word w = classify(p + i, end - i);
        if (w == Word::NotCyrillic) return false;
        cyrillic = cyrillic || w == Word::Cyrillic;
        i = end;
    }
    return cyrillic;
}

QString decode8Bit(const QByteArray& bytes, bool cyrillic) {
    const QByteArray text = untilNul(bytes);
    if (!cyrillic) return QString::fromLatin1(text).trimmed();
    QStringDecoder decoder("windows-1251");
    return QString(decoder(text)).trimmed();
}

// Cut before judging too, so that bytes after the NUL, which are not decoded, cannot sway the
// choice.
QString decode8Bit(const QByteArray& bytes) {
    return decode8Bit(bytes, readsAsCyrillic(untilNul(bytes)));
}

}  // namespace engine
