// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QWindow;

namespace engine {
class PixelDisplay;
}  // namespace engine

namespace playback {

class XDirectPut;

// Tells whether any of the displays can be seen: one of them is shown, and
// the window that holds them is exposed (not minimised, not on another
// desktop, not fully covered, as the window system reports it). `changed`
// is called with the answer whenever it changes, so the player's pace sleeps
// while nothing it draws could be seen.
//
// It also chooses how each display's pictures reach the screen. On X11, a
// display that is shown, wholly inside its window, covered by no widget in
// front of it, in a window that nothing covers, at a whole scale factor, is
// put straight into the window by present(), once a frame, without Qt's
// paint path; any other display is painted by Qt. The choice is made again
// only when an event may change it (show, hide, move, resize, cover, expose).
class DisplayPace : public QObject {
  public:
    DisplayPace(QWidget* window, std::vector<engine::PixelDisplay*> displays,
                std::function<void(bool)> changed);
    ~DisplayPace() override;
    bool seen() const { return seen_; }

    // After the displays are fed: puts the changed pictures of those on the
    // direct path, and sends them in one go.
    void present();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watch(QObject* object);
    void recheckSoon();
    void recheck();
    void openDirect();
    bool uncovered(const QWidget& display) const;

    QWidget* window_;
    std::vector<engine::PixelDisplay*> displays_;
    std::vector<QPoint> at_;          // each display's place in the window's pixels
    std::vector<std::size_t> order_;  // the displays a frame puts, in order
    std::function<void(bool)> changed_;
    QPointer<QWindow> handle_;
    std::unique_ptr<playback::XDirectPut> direct_;
    int scale_ = 0;  // the window's whole scale factor; 0 when not whole
    bool seen_ = false;
    bool due_ = false;
};

}  // namespace playback
