// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ChooseFolder.h"

#include <QFileDialog>

namespace ВыборПапки {

QString ChooseFolder(QWidget* owner, const QString& startFolder) {
    // Qt's own dialog: a desktop portal may not run modal to our window, and
    // tests find this one among the application's widgets.
    return QFileDialog::getExistingDirectory(
        owner, QStringLiteral("Выберите папку..."), startFolder,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

}  // namespace ВыборПапки
