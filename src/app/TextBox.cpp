// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TextBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/PixelText.h"

namespace app {

namespace {

// While it is not being edited the line edit draws its text edge to edge: its
// own margins would scroll "100" out of a 13-pixel box.
class Editor : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (hasFrame() || hasFocus()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setPen(palette().color(QPalette::Text));
        paintPixelExact(p, rect(), font(), [this](QPainter& q) {
            q.fillRect(rect(), palette().color(QPalette::Base));
            q.drawText(rect(), int(alignment()) | Qt::TextSingleLine, text());
        });
    }
};

}  // namespace

TextBox::TextBox(const ElementSpec& spec, QWidget* parent)
    : QWidget(parent),
      Element(*this, QString::fromUtf8(spec.name), spec.left, spec.top, spec.width, spec.height) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click edits the box; Tab passes it by, as it passes any display.
    setFocusPolicy(Qt::ClickFocus);
    QWidget::setVisible(spec.visible);
}

QString TextBox::Text() const {
    return editor_ ? editor_->text() : text_;
}

void TextBox::setText(const QString& value) {
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    text_ = nul < 0 ? value : value.left(nul);
    if (editor_)
        editor_->setText(text_);
    else
        update();
}

void TextBox::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    if (editor_) editor_->setAlignment(alignment);
}

void TextBox::setFrame(bool frame) {
    frame_ = frame;
    if (editor_) editor_->setFrame(frame);
}

QLineEdit* TextBox::editor() {
    if (editor_) return editor_;
    auto* e = new Editor(this);
    e->setAccessibleName(accessibleName());
    e->setFrame(frame_);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setTextMargins(0, 0, 0, 0);
    e->setAlignment(alignment_);
    e->setText(text_);
    e->setGeometry(rect());
    setFocusProxy(e);
    e->show();
    editor_ = e;
    return e;
}

void TextBox::paintEvent(QPaintEvent*) {
    // Only until the editor is there; it covers the box from then on.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Text));
    paintPixelExact(p, rect(), font(), [this](QPainter& q) {
        q.fillRect(rect(), palette().color(QPalette::Base));
        q.drawText(rect(), int(alignment_) | Qt::TextSingleLine, text_);
    });
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    editor()->setFocus(Qt::MouseFocusReason);
    event->accept();
}

void TextBox::resizeEvent(QResizeEvent*) {
    if (editor_) editor_->setGeometry(rect());
}

}  // namespace app
