// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>
#include <utility>

namespace engine {

// A display that draws into a picture of its own, one pixel per pixel of the
// widget at a scale of 1, and shows it. Normally a changed picture is painted
// through Qt. While its owner puts pictures on the screen itself (setDirect),
// a change only waits to be taken (takeChange) and Qt is asked to paint only
// for the picture at rest and when the owner hands the display back.
class PixelDisplay : public QWidget {
    Q_OBJECT
  public:
    explicit PixelDisplay(QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    // The picture enlarged by a whole `scale`, each pixel a square, as Qt
    // paints it at that scale; kept between calls, so ask once per change.
    const QImage& pictureAt(int scale);

    void setDirect(bool direct);
    bool direct() const { return direct_; }
    // Whether the picture changed since the last call; only while direct.
    bool takeChange() { return std::exchange(changed_, false); }

  protected:
    // Subclasses draw into picture_ and then call one of these.
    void pictureChanged();
    void restPictureChanged();  // always painted through Qt
    // Makes the picture the widget's size; true when it had to change (blank).
    bool fitPicture();
    // The picture's size follows the widget's; a subclass redraws it then.
    virtual void redraw() = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QImage picture_;

  private:
    QImage scaled_;
    int scaledFor_ = 0;  // the scale scaled_ holds, 0 when stale
    bool direct_ = false;
    bool changed_ = false;
};

}  // namespace engine
