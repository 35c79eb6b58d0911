#include "library/FileList.h"

#include <QDir>

namespace library {

FileList::FileList(const app::ElementSpec& spec, QWidget* parent)
    : QListWidget(parent),
      app::Element(*this, QString::fromUtf8(spec.name), spec.left, spec.top, spec.width,
                   spec.height) {
    QListWidget::setVisible(spec.visible);
    connect(this, &QListWidget::currentRowChanged, this, [this] { emit Click(); });
}

void FileList::setPath(const QString& folder) {
    path_ = folder;
    clear();
    const QDir dir(folder);
    addItems(dir.entryList({pattern_}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QString FileList::FileName() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->text() : QString();
}

}  // namespace library
