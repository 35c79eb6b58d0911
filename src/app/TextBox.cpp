#include "app/TextBox.h"

namespace app {

TextBox::TextBox(const ElementSpec& spec, QWidget* parent)
    : QLineEdit(parent),
      Element(*this, QString::fromUtf8(spec.name), spec.left, spec.top, spec.width, spec.height) {
    QLineEdit::setVisible(spec.visible);
}

void TextBox::setText(const QString& value) {
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    QLineEdit::setText(nul < 0 ? value : value.left(nul));
}

}  // namespace app
