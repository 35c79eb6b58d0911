// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifWriter.h"

#include <gif_lib.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {
// Encodes an indexed picture as a GIF through giflib, in the order the format lays down: version,
// screen descriptor with the global colour table, optional transparency block, image descriptor,
// then the pixel rows. Smart pointers own the giflib objects, so a throw at any step still closes
// the file and frees the table. Failed calls become exceptions.
struct GifCloser {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
struct MapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;
using ColourMap = std::unique_ptr<ColorMapObject, MapFreer>;

// Reads the reason from the handle, so gif must still be open here.
void check(int result, const GifFileType* gif, const char* what) {
    if (result == GIF_ERROR) {
        const char* reason = GifErrorString(gif->Error);
        throw std::runtime_error(std::string(what) + ": " + (reason ? reason : "unknown error"));
    }
}

ColourMap makeMap(const Palette& palette) {
    std::vector<GifColorType> entries;
    for (QRgb c : palette.colours()) {
        entries.push_back({static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                           static_cast<GifByteType>(qBlue(c))});
    }
    // giflib returns null unless the number of colours is a power of two, which is why palettes
    // are padded to sizes such as 8, 16 or 32.
    ColourMap map(GifMakeMapObject(palette.size(), entries.data()));
    if (!map) throw std::runtime_error("colour table size is not a power of two");
    return map;
}

// The block applies to the image that follows it, so it has to be written before the image
// descriptor.
void putTransparency(GifFileType* gif, int index) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = 0;
    gcb.TransparentColor = index;
    GifByteType block[4];
    const auto length = static_cast<int>(EGifGCBToExtension(&gcb, block));
    check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, block), gif, "extension");
}
}  // namespace

void writeGif(const QString& path, const IndexedPicture& picture) {
    int error = 0;
    GifHandle gif(EGifOpenFileName(path.toLocal8Bit().constData(), false, &error));
    if (!gif) throw std::runtime_error("cannot create " + path.toStdString());
    // Must precede the screen descriptor, which writes the version into the header.
    EGifSetGifVersion(gif.get(), true);
    const ColourMap map = makeMap(picture.palette);
    check(EGifPutScreenDesc(gif.get(), picture.width, picture.height, 8, 0, map.get()), gif.get(),
          "screen");
    // Tests whether an index is present, not its value: index 0 can be the see-through one.
    if (picture.transparentIndex) putTransparency(gif.get(), *picture.transparentIndex);
    check(EGifPutImageDesc(gif.get(), 0, 0, picture.width, picture.height, false, nullptr),
          gif.get(), "image");
    // EGifPutLine takes a writable buffer, so each row is copied and the const picture stays
    // untouched.
    std::vector<GifPixelType> row(static_cast<std::size_t>(picture.width));
    for (int y = 0; y < picture.height; ++y) {
        const auto* first = picture.indices.data() + static_cast<std::size_t>(y) * picture.width;
        row.assign(first, first + picture.width);
        check(EGifPutLine(gif.get(), row.data(), picture.width), gif.get(), "pixels");
    }
    // Closing writes the trailer and can fail, so it is done by hand; release() keeps GifCloser
    // from closing a second time.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) {
        throw std::runtime_error("cannot finish " + path.toStdString());
    }
}
