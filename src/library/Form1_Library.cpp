// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/Form1.h"
#include "library/ChooseFolder.h"
#include "library/FileList.h"

namespace app {

namespace {

// The user's music folder, else the home folder, with a trailing "/".
QString startFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

}  // namespace

void Form1::initLibrary() {
    // The field and the list name the same folder from the start, so a click
    // plays the file it shows.
    const QString folder = startFolder();
    ПУТЬ->setText(folder);
    File1->setPath(folder);
    ChooseFolderHook = [this] { return ВыборПапки::ChooseFolder(this, ПУТЬ->Text()); };
}

void Form1::TransImg7_MouseUp(qint16, qint16, float, float) {
    const ModalScope dialogOpen(*this);  // the closing sequence waits for the dialog
    const QString chosen = ChooseFolderHook ? ChooseFolderHook() : QString();
    if (chosen.isEmpty()) return;  // a cancel, or no file-system path: nothing changes
    ПУТЬ->setText(chosen);
    File1->setPath(ПУТЬ->Text());
}

void Form1::File1_Click() {
    const QString folder = ПУТЬ->Text();
    const QString name = File1->FileName();
    VFmp3player1->TrackFile(folder + QStringLiteral("/") + name);
    VFmp3player1->Play();
    VFmp3player1->NextTrackFile(pathAfter(name));
}

// The selection is the entry playing: what follows it is handed on whenever
// either changes.
QString Form1::pathAfter(const QString& name) const {
    if (name.isEmpty()) return {};
    const QStringList names = File1->names();
    const qsizetype row = names.indexOf(name);
    if (row < 0 || row + 1 >= names.size()) return {};
    return ПУТЬ->Text() + QStringLiteral("/") + names[row + 1];
}

// The sound has moved on: the selection follows it without starting it again.
void Form1::VFmp3player1_TrackAdvanced(const QString& path) {
    const QString folder = ПУТЬ->Text() + QStringLiteral("/");
    const QString name = path.startsWith(folder) ? path.mid(folder.size()) : QString();
    File1->follow(name);
    VFmp3player1->NextTrackFile(pathAfter(File1->FileName()));
}

void Form1::VFmp3player1_NextTrackRefused(const QString& path) {
    const QString folder = ПУТЬ->Text() + QStringLiteral("/");
    VFmp3player1->NextTrackFile(path.startsWith(folder) ? pathAfter(path.mid(folder.size()))
                                                        : QString());
}

void Form1::File1_ListingApplied() {
    VFmp3player1->NextTrackFile(pathAfter(File1->FileName()));
}

}  // namespace app
