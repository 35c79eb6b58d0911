// SPDX-License-Identifier: GPL-3.0-or-later
// Lists a folder of 10,000 tracks (and some other entries) in the track list
// and prints: the time until the list is filled, against a sorted
// QDir::entryList of the same folder in the same run, and the longest gap
// between the ticks of a 1 ms timer on the user-interface thread meanwhile.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/ElementTable.h"
#include "app/Fonts.h"
#include "library/FileList.h"

namespace {

constexpr int kTracks = 10000;
constexpr int kRounds = 7;

void makeFolder(const QString& dir) {
    for (int i = 0; i < kTracks; ++i) {
        QFile f(QStringLiteral("%1/Artist %2 - Track %3.%4")
                    .arg(dir)
                    .arg(i % 97)
                    .arg(i)
                    .arg(i % 10 == 0 ? "MP3" : "mp3"));
        if (!f.open(QIODevice::WriteOnly))
            std::fprintf(stderr, "cannot make %s\n", qPrintable(f.fileName()));
    }
    for (int i = 0; i < 500; ++i)
        QFile(QStringLiteral("%1/cover %2.jpg").arg(dir).arg(i)).open(QIODevice::WriteOnly);
    for (int i = 0; i < 50; ++i) QDir(dir).mkdir(QStringLiteral("folder %1.mp3").arg(i));
}

double entryListMs(const QString& dir, qsizetype& count) {
    QElapsedTimer t;
    t.start();
    const QStringList names =
        QDir(dir).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    count = names.size();
    return double(t.nsecsElapsed()) / 1e6;
}

struct ListRun {
    double fillMs;
    double longestGapMs;
    qsizetype count;
};

// Times one setPath until the rows are shown, with a 1 ms probe running.
ListRun listOnce(library::FileList& list, const QString& dir, const QString& elsewhere) {
    list.setPath(elsewhere);
    QSignalSpy emptied(&list, &library::FileList::listingApplied);
    emptied.wait(2000);
    QElapsedTimer clock, gap;
    double longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    QSignalSpy filled(&list, &library::FileList::listingApplied);
    probe.start();
    gap.start();
    clock.start();
    list.setPath(dir);
    filled.wait(10000);
    list.repaint();  // the rows drawn, as the user sees them
    const double fill = double(clock.nsecsElapsed()) / 1e6;
    // A tick or two after, so a stall at the very end is caught too.
    QSignalSpy ticks(&probe, &QTimer::timeout);
    while (ticks.count() < 3) ticks.wait(100);
    longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
    return {fill, longest, list.names().size()};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tracks, other;
    makeFolder(tracks.path());

    QWidget window;
    window.resize(260, 290);
    const app::ElementSpec spec{"File1", app::Kind::FileList, 42, 201, 178, 62, true, "Tracks", {}};
    library::FileList list(spec, &window);
    list.setFont(app::trackListFont());
    window.show();

    qsizetype dirCount = 0;
    entryListMs(tracks.path(), dirCount);  // warm the caches for both
    std::vector<double> dirMs, fillMs, gapMs;
    qsizetype listed = 0;
    for (int round = 0; round < kRounds; ++round) {
        dirMs.push_back(entryListMs(tracks.path(), dirCount));
        const ListRun run = listOnce(list, tracks.path(), other.path());
        fillMs.push_back(run.fillMs);
        gapMs.push_back(run.longestGapMs);
        listed = run.count;
    }
    const double ratio = median(fillMs) / median(dirMs);
    std::printf("tracks listed: %lld (QDir: %lld)\n", (long long)listed, (long long)dirCount);
    std::printf("sorted QDir::entryList: median %.2f ms\n", median(dirMs));
    std::printf("track list filled:      median %.2f ms (%.2fx the entry list; goal <= 1.5x)\n",
                median(fillMs), ratio);
    std::printf(
        "longest stall of the user-interface thread: %.2f ms worst, %.2f ms median "
        "(goal < 16 ms)\n",
        *std::max_element(gapMs.begin(), gapMs.end()), median(gapMs));
    return listed == kTracks && dirCount == kTracks ? 0 : 1;
}
