// SPDX-License-Identifier: GPL-3.0-or-later
// The skin pictures as the window needs them: GIF89a, one frame, the right size and colour
// table, white as the see-through colour where an element masks white, and files that the
// generator reproduces exactly.
#include <gif_lib.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// unique_ptr calls this only for a non-null pointer, so a file that failed to open needs no
// special care. The null second argument gives up the error code from closing.
struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Gif = std::unique_ptr<GifFileType, GifCloser>;

// Returns an empty Gif if the file cannot be opened or decoded; reset() closes a file that opened
// but did not decode. On success the frames are in SavedImages, which the helpers below read.
Gif slurp(const QString& path) {
    int error = 0;
    Gif gif(DGifOpenFileName(QFile::encodeName(path).constData(), &error));
    if (gif && DGifSlurp(gif.get()) != GIF_OK) gif.reset();
    return gif;
}

// A frame's own table takes precedence over the file's shared one. The file must have at least one
// frame, and the result is null if it has neither table, which is why pictureFormat() checks it
// before use.
const ColorMapObject* tableOf(const GifFileType* gif) {
    const ColorMapObject* local = gif->SavedImages[0].ImageDesc.ColorMap;
    return local ? local : gif->SColorMap;
}

bool isWhite(const GifColorType& c) {
    return c.Red == 255 && c.Green == 255 && c.Blue == 255;
}

// Colours are compared by value and not by index, so pixels are counted together even when the
// table lists the same colour more than once. Needs a decoded GIF with a colour table.
int countColour(const GifFileType* gif, GifColorType colour) {
    const ColorMapObject* table = tableOf(gif);
    const SavedImage& image = gif->SavedImages[0];
    const int pixels = image.ImageDesc.Width * image.ImageDesc.Height;
    int count = 0;
    for (int i = 0; i < pixels; ++i) {
        const GifColorType& c = table->Colors[image.RasterBits[i]];
        count += c.Red == colour.Red && c.Green == colour.Green && c.Blue == colour.Blue;
    }
    return count;
}

// A file that cannot be read gives an empty array, which then fails the comparison with the GIF89a
// signature.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString skinFile(const QString& name) {
    return QDir(QStringLiteral(SKIN_DIR)).filePath(name);
}
}  // namespace

// The tests read the skin directory in the source tree and leave it unchanged; the generator
// writes to a temporary directory. pictureFormat() and iconPngsMatchTheIcon() run once per row of
// their data slots.
class TestSkinFiles : public QObject {
    Q_OBJECT
  private slots:
    void pictureFormat_data();
    void pictureFormat();
    void widePieceIsMostlyDisplayGrey();
    void iconPngsMatchTheIcon_data();
    void iconPngsMatchTheIcon();
    void generatorReproducesTheFiles();
};

// These rows repeat the figures of the generator's own catalogue in tools/skingen/Catalog.cpp. A
// picture whose size, table or white flags change there must be changed here too.
void TestSkinFiles::pictureFormat_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("whiteSeeThrough");
    QTest::addColumn<bool>("whiteFree");
    // clang-format off
    QTest::newRow("main panel")   << "TransImg1.gif"  << QSize(200, 100) << 8  << true  << false;
    QTest::newRow("top piece")    << "TransImg2.gif"  << QSize(41, 64)   << 64 << true  << false;
    QTest::newRow("title bar")    << "TransImg3.gif"  << QSize(260, 20)  << 32 << true  << true;
    QTest::newRow("bottom bar")   << "TransImg4.gif"  << QSize(260, 20)  << 16 << true  << true;
    QTest::newRow("list frame")   << "TransImg5.gif"  << QSize(189, 73)  << 16 << true  << true;
    QTest::newRow("tool panel")   << "TransImg6.gif"  << QSize(21, 100)  << 4  << true  << false;
    QTest::newRow("folder")       << "TransImg7.gif"  << QSize(13, 13)   << 4  << true  << true;
    QTest::newRow("play")         << "TransImg8.gif"  << QSize(13, 13)   << 4  << true  << true;
    QTest::newRow("stop")         << "TransImg9.gif"  << QSize(13, 13)   << 4  << true  << true;
    QTest::newRow("pause")        << "TransImg10.gif" << QSize(13, 13)   << 4  << true  << true;
    QTest::newRow("connector")    << "TransImg11.gif" << QSize(23, 50)   << 32 << true  << false;
    QTest::newRow("wide piece")   << "TransImg12.gif" << QSize(100, 25)  << 32 << false << false;
    QTest::newRow("volume track") << "TransImg13.gif" << QSize(21, 100)  << 16 << true  << false;
    QTest::newRow("volume thumb") << "TransImg14.gif" << QSize(13, 13)   << 4  << true  << false;
    QTest::newRow("seek groove")  << "TransImg15.gif" << QSize(133, 17)  << 8  << true  << false;
    QTest::newRow("seek thumb")   << "TransImg16.gif" << QSize(13, 13)   << 4  << true  << false;
    QTest::newRow("close")        << "TransImg17.gif" << QSize(12, 12)   << 32 << true  << true;
    QTest::newRow("side")         << "Side.gif"       << QSize(24, 64)   << 16 << true  << false;
    QTest::newRow("icon 32")      << "icon32.gif"     << QSize(32, 32)   << 16 << true  << false;
    QTest::newRow("icon 16")      << "icon16.gif"     << QSize(16, 16)   << 16 << true  << false;
    QTest::newRow("icon 48")      << "icon48.gif"     << QSize(48, 48)   << 16 << true  << false;
    // clang-format on
}

void TestSkinFiles::pictureFormat() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, colours);
    QFETCH(bool, whiteSeeThrough);
    QFETCH(bool, whiteFree);
    const QString path = skinFile(file);
    QCOMPARE(contents(path).left(6), QByteArray("GIF89a"));
    const Gif gif = slurp(path);
    QVERIFY2(gif, "giflib cannot read the file");
    QCOMPARE(gif->ImageCount, 1);
    QCOMPARE(QSize(gif->SWidth, gif->SHeight), size);
    const GifImageDesc& desc = gif->SavedImages[0].ImageDesc;
    // The single frame must cover the whole canvas from the corner, with no offset and no
    // uncovered border.
    QCOMPARE(QRect(desc.Left, desc.Top, desc.Width, desc.Height), QRect(QPoint(0, 0), size));
    QVERIFY(tableOf(gif.get()));
    // Counts the table's entries, not the colours in use. GIF tables hold a power of two, so
    // padding entries are included.
    QCOMPARE(tableOf(gif.get())->ColorCount, colours);

    GraphicsControlBlock gcb{};
    // A GIF without a graphics control block leaves gcb as it was. Zero would then read as table
    // entry 0 being see-through, so the field starts as "none", and the call's result can be
    // ignored.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), 0, &gcb);
    if (whiteSeeThrough) {
        // The range is checked first because the next line uses the value as an index into the
        // table.
        QVERIFY(gcb.TransparentColor >= 0 && gcb.TransparentColor < colours);
        QVERIFY(isWhite(tableOf(gif.get())->Colors[gcb.TransparentColor]));
    } else {
        QCOMPARE(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
    }
    // With white as the transparent colour, a single white pixel would be a hole in a picture that
    // must be solid.
    if (whiteFree) QCOMPARE(countColour(gif.get(), {255, 255, 255}), 0);

    // The window reads the pictures through Qt, not giflib.
    const QImage image(path);
    QCOMPARE(image.size(), size);
    // Qt gives an image an alpha channel when the GIF names a transparent colour, so this should
    // agree with what giflib reported above.
    QCOMPARE(image.hasAlphaChannel(), whiteSeeThrough);
}

void TestSkinFiles::widePieceIsMostlyDisplayGrey() {
    // Its element masks #333333, so the grey is what lets the window show through.
    const Gif gif = slurp(skinFile(QStringLiteral("TransImg12.gif")));
    QVERIFY(gif);
    const int grey = countColour(gif.get(), {0x33, 0x33, 0x33});
    // More than half must be grey: of 100 x 25 = 2500 pixels at least 1251. The next check rules
    // out a picture that is nothing but grey.
    QVERIFY2(grey * 2 > gif->SWidth * gif->SHeight, qPrintable(QString::number(grey)));
    QVERIFY(grey < gif->SWidth * gif->SHeight);
}

void TestSkinFiles::iconPngsMatchTheIcon_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
    QTest::newRow("48") << 48;
}

void TestSkinFiles::iconPngsMatchTheIcon() {
    QFETCH(int, size);
    const QImage gif(skinFile(QStringLiteral("icon%1.gif").arg(size)));
    const QImage png(skinFile(QStringLiteral("icon%1.png").arg(size)));
    QCOMPARE(png.size(), QSize(size, size));
    QVERIFY(png.hasAlphaChannel());
    // The GIF loads with a colour table and the PNG may not, so both go to ARGB32 first. The
    // comparison then covers colour and alpha of every pixel.
    QCOMPARE(png.convertToFormat(QImage::Format_ARGB32),
             gif.convertToFormat(QImage::Format_ARGB32));
}

void TestSkinFiles::generatorReproducesTheFiles() {
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess skingen;
    skingen.start(QStringLiteral(SKINGEN_PATH), {out.path()});
    QVERIFY(skingen.waitForFinished(60000));
    QCOMPARE(skingen.exitStatus(), QProcess::NormalExit);
    QVERIFY2(skingen.exitCode() == 0, skingen.readAllStandardError().constData());

    const QStringList filters{QStringLiteral("*.gif"), QStringLiteral("*.png"),
                              QStringLiteral("*.svg")};
    // Both lists are sorted by name, so comparing them shows a file that is missing on either side
    // before any contents are read.
    const QStringList generated = QDir(out.path()).entryList(filters, QDir::Files, QDir::Name);
    const QStringList committed =
        QDir(QStringLiteral(SKIN_DIR)).entryList(filters, QDir::Files, QDir::Name);
    QCOMPARE(generated, committed);
    // Two empty lists would compare equal and the loop below would check nothing.
    QVERIFY(generated.size() >= 20);
    for (const QString& name : generated) {
        // Compared byte for byte, so the generator must write the same bytes on every run, not
        // just the same picture.
        QVERIFY2(contents(QDir(out.path()).filePath(name)) == contents(skinFile(name)),
                 qPrintable(name + " differs from what skingen draws; run `skingen skin`"));
    }
}

QTEST_GUILESS_MAIN(TestSkinFiles)
#include "tst_skinfiles.moc"
