// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SkinAccessible.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFocusFrame>
#include <algorithm>
#include <cmath>

#include "app/EngineHost.h"
#include "app/Form1.h"
#include "app/SkinImage.h"
#include "playback/SliderDrive.h"
#include "playback/VolumeScale.h"

namespace app {

namespace {

QAccessible::Role roleFor(const QString& name) {
    static const QStringList buttons = {QStringLiteral("Play"), QStringLiteral("Stop"),
                                        QStringLiteral("Pause"), QStringLiteral("Choose folder"),
                                        QStringLiteral("Close")};
    static const QStringList sliders = {QStringLiteral("Seek position"), QStringLiteral("Volume")};
    if (buttons.contains(name)) return QAccessible::Button;
    if (sliders.contains(name)) return QAccessible::Slider;
    if (name == QLatin1String("Title bar")) return QAccessible::TitleBar;
    return QAccessible::Graphic;
}

// A skin button pressed by a screen reader: the press and the release of a click.
class SkinButton : public QAccessibleWidget {
  public:
    explicit SkinButton(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    // Press, and SetFocus once the button is in the Tab order.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        // After the reply: the folder button's dialog would hold the reader's call open.
        auto* image = static_cast<SkinImage*>(widget());
        QMetaObject::invokeMethod(image, &SkinImage::click, Qt::QueuedConnection);
    }
};

// A slider thumb with a value a screen reader can read and set, as a drag to it would.
class SkinSlider : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit SkinSlider(QWidget* w) : QAccessibleWidget(w, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override {
        const Form1* f = form();
        if (!f) return 0;
        return volume() ? playback::volumeShown(*f) : playback::seekShown(*f);
    }
    void setCurrentValue(const QVariant& value) override {
        Form1* f = form();
        if (!f || !value.canConvert<double>()) return;
        const auto v = qint32(std::lround(std::clamp(value.toDouble(), -1e9, 1e9)));
        if (volume())
            playback::dragVolumeTo(*f, v);
        else
            playback::dragSeekTo(*f, v);
    }
    QVariant maximumValue() const override {
        const Form1* f = form();
        return volume() ? 100 : (f ? f->vars.TrackLength : 0);
    }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return volume() ? 2 : 1; }

  private:
    bool volume() const { return widget()->accessibleName() == QLatin1String("Volume"); }
    Form1* form() const { return qobject_cast<Form1*>(widget()->window()); }
};

// The skin's panels and pieces, and the player that has nothing to show,
// carry no name: decorations, which screen readers are not to meet.
bool decoration(const QWidget* w) {
    return w->accessibleName().isEmpty() &&
           (qobject_cast<const SkinImage*>(w) || qobject_cast<const EngineHost*>(w));
}

// The window's children as a screen reader meets them: the decorations left out.
class SkinWindow : public QAccessibleWidget {
  public:
    explicit SkinWindow(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}

    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList list = shown();
        if (index < 0 || index >= list.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return int(shown().indexOf(qobject_cast<QWidget*>(child->object())));
    }

  private:
    QWidgetList shown() const {
        QWidgetList list;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && !qobject_cast<QFocusFrame*>(w) && !decoration(w)) list << w;
        }
        return list;
    }
};

// A display (the scope, a meter): a named picture, its drawing widget within
// an implementation detail.
class SkinDisplay : public QAccessibleWidget {
  public:
    explicit SkinDisplay(QWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* skinFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // A frame, as screen readers expect of an application's window; a plain
    // widget would be a filler.
    if (className == QLatin1String("app::Form1")) return new SkinWindow(widget);
    if (className == QLatin1String("app::EngineHost")) return new SkinDisplay(widget);
    if (className != QLatin1String("app::SkinImage")) return nullptr;
    const QAccessible::Role role = roleFor(widget->accessibleName());
    if (role == QAccessible::Button) return new SkinButton(widget);
    if (role == QAccessible::Slider) return new SkinSlider(widget);
    return new QAccessibleWidget(widget, role);
}

// Watches the thumbs' moves. The value is read from the thumb itself: the
// volume number is written after the thumb has moved. Held to the travel, so
// the slides of the opening and the closing tell nothing.
class SliderValues : public QObject {
  public:
    explicit SliderValues(Form1& form) : QObject(&form), form_(form) {
        form.TransImg14->installEventFilter(this);
        form.TransImg16->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move && QAccessible::isActive()) {
            const bool volume = watched == form_.TransImg14;
            const float top = std::clamp(form_.TransImg14->Top(), float(playback::kVolumeTopmost),
                                         float(playback::kVolumeBottommost));
            const qint32 value =
                volume ? qint32(std::lround(playback::volumeAt(top))) : playback::seekShown(form_);
            qint32& last = volume ? lastVolume_ : lastSeek_;
            if (value != last) {
                last = value;
                QAccessibleValueChangeEvent changed(watched, value);
                QAccessible::updateAccessibility(&changed);
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    Form1& form_;
    qint32 lastVolume_ = -1, lastSeek_ = -1;
};

}  // namespace

void announceSliderValues(Form1& form) {
    new SliderValues(form);
}

void installSkinAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(skinFactory);
}

}  // namespace app
