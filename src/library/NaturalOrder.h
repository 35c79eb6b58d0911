// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace library {

// The order of the track list: without regard to case, and runs of the digits
// 0-9 compared by their value, so "2.mp3" comes before "10.mp3". Names equal
// but for case or leading zeros are ordered by their code units, so the order
// is total and the same on every thread. Pure; any thread.
bool naturalLess(const QString& a, const QString& b);

// Sorts names into that order; each name is case folded once, not once per
// comparison.
void naturalSort(QStringList& names);

}  // namespace library
