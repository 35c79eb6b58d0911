// SPDX-License-Identifier: GPL-3.0-or-later
// skingen: draws the player's skin pictures and icon.
//   skingen OUTDIR                      writes every picture into OUTDIR
//   skingen --preview FILE.png [--design]  the window in its opened (or first) layout
#include <QGuiApplication>
#include <cstdio>
#include <exception>

#include "Preview.h"
#include "SkinWriter.h"

namespace {
int usage() {
    std::fputs("usage: skingen OUTDIR | skingen --preview FILE.png [--design] [--zoom N]\n",
               stderr);
    return 2;
}

int writePreview(const QStringList& args) {
    const bool design = args.contains(QStringLiteral("--design"));
    const int zoomAt = static_cast<int>(args.indexOf(QStringLiteral("--zoom")));
    const int zoom = zoomAt > 0 && zoomAt + 1 < args.size() ? args[zoomAt + 1].toInt() : 1;
    QImage image = preview::compose(design ? preview::Layout::design : preview::Layout::opened);
    if (zoom > 1) image = image.scaled(image.size() * zoom);  // nearest neighbour by default
    if (!image.save(args[2], "PNG")) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    // Only the preview's sample texts need fonts; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() >= 3 && args[1] == QLatin1String("--preview")) return writePreview(args);
        if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) return usage();
        SkinWriter::writeAll(args[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skingen: %s\n", e.what());
        return 1;
    }
    return 0;
}
