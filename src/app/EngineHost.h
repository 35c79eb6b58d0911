// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

#include "app/Element.h"
#include "app/ElementTable.h"

namespace app {

// The window's element for one of the engine's parts: it places, shows and
// hides the engine's display widget, which fills it. The player itself has
// nothing to show; its host sits outside the client area.
class EngineHost : public QWidget, public Element {
    Q_OBJECT
  public:
    using Element::setVisible;  // the element's, so a call is not ambiguous
    EngineHost(const ElementSpec& spec, QWidget* parent);
    // Takes a display widget (or nothing) into the host; the host owns it.
    void adopt(QWidget* display);
    QWidget* display() const { return display_; }

    // The display's Feed and Clear, reached through the host.
    std::function<void(qint32)> feed;
    std::function<void()> clear;
    void Feed(qint32 value) {
        if (feed) feed(value);
    }
    void Clear() {
        if (clear) clear();
    }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* display_ = nullptr;
};

}  // namespace app
