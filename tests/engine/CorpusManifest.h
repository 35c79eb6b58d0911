// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The corpus's manifest.tsv: one row per file, columns by name, with the
// manifest's escapes (\t, \n, \\, \xNN) undone.
class CorpusManifest {
  public:
    using Row = QHash<QString, QString>;

    // Reads `folder`/manifest.tsv; an empty list when it cannot be read.
    static QList<Row> read(const QString& folder);
    static QString unescape(const QString& field);
};
