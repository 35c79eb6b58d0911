// SPDX-License-Identifier: GPL-3.0-or-later
#include "CorpusManifest.h"

#include <QFile>

// Loads a tab-separated manifest into one hash per row, keyed by the header's column names. Lines
// are split at tabs before the cells are unescaped, so an escaped tab stays inside its cell.
QString CorpusManifest::unescape(const QString& field) {
    if (!field.contains('\\')) return field;
    QByteArray out;
    const QByteArray in = field.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        const char c = in[++i];
        if (c == 't')
            out += '\t';
        else if (c == 'n')
            out += '\n';
        else if (c == 'x' && i + 2 < in.size()) {
            // Each \xNN gives one byte, not one character: "\xc3\xa9" becomes two bytes that the
            // final UTF-8 decoding turns into "é".
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return QString::fromUtf8(out);
}

QList<CorpusManifest::Row> CorpusManifest::read(const QString& folder) {
    QFile f(folder + "/manifest.tsv");
    QList<Row> rows;
    if (!f.open(QIODevice::ReadOnly)) return rows;
    const QStringList header = QString::fromUtf8(f.readLine()).trimmed().split('\t');
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        // Only the newline goes; trimming would also eat trailing tabs and with them the empty
        // last cells.
        if (line.endsWith('\n')) line.chop(1);
        const QStringList cells = line.split('\t');
        Row row;
        for (qsizetype i = 0; i < header.size() && i < cells.size(); ++i)
            row.insert(header[i], unescape(cells[i]));
        rows.append(row);
    }
    return rows;
}
