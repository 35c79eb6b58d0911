#include "app/TextBox.h"

#include <QPainter>

namespace app {

TextBox::TextBox(const ElementSpec& spec, QWidget* parent)
    : QLineEdit(parent),
      Element(*this, QString::fromUtf8(spec.name), spec.left, spec.top, spec.width, spec.height) {
    QLineEdit::setVisible(spec.visible);
}

void TextBox::paintEvent(QPaintEvent* event) {
    if (hasFrame() || hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));
    p.setFont(font());
    p.drawText(rect(), int(alignment()) | Qt::TextSingleLine, text());
}

void TextBox::setText(const QString& value) {
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    QLineEdit::setText(nul < 0 ? value : value.left(nul));
}

}  // namespace app
