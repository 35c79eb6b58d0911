// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Fonts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <thread>

#include "app/PixelText.h"
#include "engine/LocalPath.h"

namespace app {

namespace {

const char* const kFaces[] = {"4x6.pcf.gz", "5x8.pcf.gz"};

QHash<QString, QString> families;  // file -> family, "" when it could not be loaded
std::thread prefetch;

// The faces are carried in the program's resources.
QString loadFamily(const QString& file) {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/skin/fonts/") + file);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (!names.isEmpty()) return names.first();
    engine::complain(file, QStringLiteral("bitmap font not found; using the default face"));
    return QString();
}

QFont loadFixed(const QString& file, int pixelSize) {
    if (prefetch.joinable()) prefetch.join();
    auto it = families.find(file);
    // A failed load is cached as an empty family, so the search and its complaint happen once per
    // file.
    if (it == families.end()) it = families.insert(file, loadFamily(file));
    QFont font = it->isEmpty() ? QFont() : QFont(*it);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

}  // namespace

void prefetchFonts() {
    // The thread is tested first, so the cache is not read while the worker may be writing to it.
    if (prefetch.joinable() || !families.isEmpty()) return;
    // The thread works on the application's font database: it ends before the application does.
    qAddPostRoutine([] {
        if (prefetch.joinable()) prefetch.join();
    });
    prefetch = std::thread([] {
        QFontDatabase::families();  // reads the system's font configuration
        for (const char* face : kFaces) {
            const QString file = QString::fromUtf8(face);
            families.insert(file, loadFamily(file));
        }
    });
}

QFont volumeNumberFont() {
    return loadFixed(QStringLiteral("4x6.pcf.gz"), 6);
}

QFont trackListFont() {
    return loadFixed(QStringLiteral("5x8.pcf.gz"), 8);
}

bool isBitmapFace(const QFont& font) {
    // A finished thread stays joinable until loadFixed or the exit routine joins it, so the answer
    // is false until then.
    if (prefetch.joinable()) return false;  // none is loaded yet
    for (const QString& family : families)
        if (!family.isEmpty() && family == font.family()) return true;
    return false;
}

}  // namespace app
