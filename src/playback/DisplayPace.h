#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QWindow;

namespace playback {

// Tells whether any of the displays can be seen: one of them is shown, and
// the window that holds them is exposed (not minimised, not on another
// desktop, not fully covered, as the window system reports it). `changed`
// is called with the answer whenever it changes, so the player's pace sleeps
// while nothing it draws could be seen.
class DisplayPace : public QObject {
  public:
    DisplayPace(QWidget* window, std::vector<QWidget*> displays, std::function<void(bool)> changed);
    bool seen() const { return seen_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void recheckSoon();
    void recheck();

    QWidget* window_;
    std::vector<QWidget*> displays_;
    std::function<void(bool)> changed_;
    QPointer<QWindow> handle_;
    bool seen_ = false;
    bool due_ = false;
};

}  // namespace playback
