#include "app/Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <cstdio>

namespace app {

namespace {

const char* const kFontDirs[] = {"/usr/share/fonts/X11/misc/"};

QFont loadFixed(const QString& file, int pixelSize) {
    static QHash<QString, QString> families;
    auto it = families.find(file);
    if (it == families.end()) {
        QString family;
        for (const char* dir : kFontDirs) {
            const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(dir) + file);
            if (id < 0) continue;
            const QStringList names = QFontDatabase::applicationFontFamilies(id);
            if (!names.isEmpty()) family = names.first();
            break;
        }
        if (family.isEmpty())
            std::fprintf(
                stderr,
                "mp3player: bitmap font %s not found (xfonts-base); using the default face\n",
                qPrintable(file));
        it = families.insert(file, family);
    }
    QFont font = it->isEmpty() ? QFont() : QFont(*it);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

}  // namespace

QFont volumeNumberFont() {
    return loadFixed(QStringLiteral("4x6.pcf.gz"), 6);
}

QFont trackListFont() {
    return loadFixed(QStringLiteral("5x8.pcf.gz"), 8);
}

}  // namespace app
