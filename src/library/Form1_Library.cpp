// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/Form1.h"
#include "library/ChooseFolder.h"
#include "library/FileList.h"
#include "session/PlaySession.h"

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
    connect(session_.get(), &session::PlaySession::startRequested, this, &Form1::playEntry);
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
    const QString path = folder + QStringLiteral("/") + name;
    VFmp3player1->TrackFile(path);
    VFmp3player1->Play();
    session_->chosen(path);
}

void Form1::playEntry(const QString& path) {
    const QString folder = ПУТЬ->Text() + QStringLiteral("/");
    if (path.isEmpty() || !path.startsWith(folder)) return;
    const QString name = path.mid(folder.size());
    if (File1->FileName() == name)
        File1_Click();
    else
        File1->select(name);
}

// The sound has moved on: the selection follows it without starting it again.
void Form1::VFmp3player1_TrackAdvanced(const QString& path) {
    const QString folder = ПУТЬ->Text() + QStringLiteral("/");
    File1->follow(path.startsWith(folder) ? path.mid(folder.size()) : QString());
}

void Form1::File1_ListingApplied() {
    session_->setEntries(ПУТЬ->Text(), File1->names());
}

}  // namespace app
