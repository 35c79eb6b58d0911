// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A folder made at test time. Entries: "name" a file, "name/" a folder,
// "name->target" a symbolic link to target (which need not exist).
class FolderFixture {
  public:
    FolderFixture() { QVERIFY(dir_.isValid()); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    void make(const QStringList& entries) const {
        for (const QString& e : entries) {
            if (e.endsWith(u'/')) {
                QVERIFY(QDir(path()).mkdir(e.chopped(1)));
            } else if (const qsizetype arrow = e.indexOf(QStringLiteral("->")); arrow > 0) {
                QVERIFY(QFile::link(file(e.mid(arrow + 2)), file(e.left(arrow))));
            } else {
                QFile f(file(e));
                QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(e));
            }
        }
    }
    void remove(const QString& name) const { QVERIFY(QFile::remove(file(name))); }

  private:
    QTemporaryDir dir_;
};

// Keeps the tests out of the real home and music folders: the window lists
// its start folder as soon as it is built.
inline void useHome(const QString& home) {
    qputenv("HOME", home.toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
}
