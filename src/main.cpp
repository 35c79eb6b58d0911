#include <QApplication>
#include <memory>

#include "app/Form1.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    app::choosePlatform();
    QApplication application(argc, argv);
    auto form = std::make_unique<app::Form1>(app::makePlayer());
    QObject::connect(form.get(), &app::Form1::unloaded, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    app::keepOnScreen(*form);
    form->show();
    const int status = application.exec();
    form.reset();  // the engine stops with its window
    return status;
}
