// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The folder dialog of the folder button.
namespace ВыборПапки {

// Shows Qt's own folder dialog (not the desktop's), folders only, titled
// "Выберите папку...", modal to owner and opening at startFolder; returns when
// the user closes it. Returns the chosen folder's path, or the empty text when
// the dialog was cancelled. User-interface thread; runs a nested event loop.
QString ChooseFolder(QWidget* owner, const QString& startFolder);

}  // namespace ВыборПапки
