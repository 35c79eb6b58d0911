// The player as main() starts it, with a probe at its first painted frame.
#include <QApplication>

#include "FirstPaintProbe.h"
#include "app/Form1.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    app::choosePlatform();
    QApplication application(argc, argv);
    app::Form1 form(app::makePlayer());
    FirstPaintProbe probe(&form);
    form.show();
    return application.exec();
}
