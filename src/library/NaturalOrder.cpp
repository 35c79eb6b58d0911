// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/NaturalOrder.h"

#include <algorithm>
#include <vector>

namespace library {

namespace {

// Only the ASCII digits count. Digits of other scripts compare as ordinary characters, so within a
// run code unit order is also numeric order.
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Compares the digit runs that start at i and j by value and moves both
// indices past them; 0 when the values are equal.
int compareNumbers(QStringView a, qsizetype& i, QStringView b, qsizetype& j) {
    while (i < a.size() && a[i] == u'0') ++i;
    while (j < b.size() && b[j] == u'0') ++j;
    // With leading zeros skipped, a run's length is its number of significant digits; a run of
    // zeros only has length 0.
    qsizetype endA = i, endB = j;
    while (endA < a.size() && isDigit(a[endA].unicode())) ++endA;
    while (endB < b.size() && isDigit(b[endB].unicode())) ++endB;
    int result = 0;
    // The longer run is the larger number: "10" beats "9" by 2 digits to 1. Nothing is converted
    // to an integer, so a run of any length cannot overflow.
    if (endA - i != endB - j) {
        result = endA - i < endB - j ? -1 : 1;
    } else {
        for (qsizetype k = 0; k < endA - i && result == 0; ++k)
            if (a[i + k] != b[j + k]) result = a[i + k] < b[j + k] ? -1 : 1;
    }
    i = endA;
    j = endB;
    return result;
}

// The natural comparison of two names already case folded.
int compareFolded(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t ca = a[i].unicode(), cb = b[j].unicode();
        if (isDigit(ca) && isDigit(cb)) {
            if (const int r = compareNumbers(a, i, b, j)) return r;
            // No step is needed here: compareNumbers has moved both indices past at least one
            // digit.
            continue;
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One name has run out, and the one with characters left sorts later: "a" before "a1".
    const qsizetype restA = a.size() - i, restB = b.size() - j;
    return restA == restB ? 0 : (restA < restB ? -1 : 1);
}

}  // namespace

bool naturalLess(const QString& a, const QString& b) {
    const int r = compareFolded(a.toCaseFolded(), b.toCaseFolded());
    // "01" and "1" compare as 0 when folded, so the plain comparison decides and puts "01" first.
    return r != 0 ? r < 0 : a < b;
}

void naturalSort(QStringList& names) {
    struct Keyed {
        QString folded;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(names.size()));
    // Braced initialisers run left to right, so n is folded before it is moved from.
    for (QString& n : names) keyed.push_back({n.toCaseFolded(), std::move(n)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
        const int r = compareFolded(x.folded, y.folded);
        return r != 0 ? r < 0 : x.name < y.name;
    });
    names.clear();
    names.reserve(qsizetype(keyed.size()));
    for (Keyed& k : keyed) names.push_back(std::move(k.name));
}

}  // namespace library
