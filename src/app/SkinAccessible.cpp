#include "app/SkinAccessible.h"

#include <QAccessibleWidget>

#include "app/SkinImage.h"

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

QAccessibleInterface* skinFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("app::SkinImage") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return new QAccessibleWidget(widget, roleFor(widget->accessibleName()));
}

}  // namespace

void installSkinAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(skinFactory);
}

}  // namespace app
