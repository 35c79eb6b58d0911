// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWindow;
struct xcb_connection_t;

namespace playback {

// Puts pictures straight into an X window, on Qt's own connection, so that
// what Qt sends and what is put here reach the server in order. The pixel
// layout of the window's visual (depth, bits per pixel, masks, byte order,
// row padding) is read from the server once, and each picture converted to
// it. It also follows whether the window is wholly uncovered, as the server
// reports it (VisibilityNotify), and says so through `visibilityChanged`.
class XDirectPut : public QAbstractNativeEventFilter {
  public:
    // Nothing when the window is not on X11 or its visual is not one this
    // can write (not TrueColor, or not 16, 24 or 32 bits a pixel). Made
    // before the window is mapped, it hears the server say the window is
    // uncovered; made later, it waits for the next change.
    static std::unique_ptr<XDirectPut> forWindow(QWindow* window,
                                                 std::function<void()> visibilityChanged);
    ~XDirectPut() override;

    // The whole window can be seen: mapped and covered by nothing.
    bool unobscured() const { return unobscured_; }
    // Puts `image` (RGB32) with its top-left corner at `at`, in the window's pixels.
    void put(const QImage& image, QPoint at);
    // Sends what has been put.
    void flush();

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

    // The layout of one pixel on the server, and the conversion to it.
    struct Format {
        int bitsPerPixel = 32;
        int scanlinePad = 32;
        std::uint32_t red = 0xff0000, green = 0xff00, blue = 0xff;
        std::uint32_t fill = 0;  // bits of the depth no colour uses (alpha): set
        bool msbFirst = false;   // the server's byte order
        // Writes `count` RGB32 pixels in this layout; returns the bytes written.
        std::size_t convert(const std::uint32_t* in, std::size_t count, std::uint8_t* out) const;
        // Whether RGB32 rows are already the server's.
        bool native() const;
    };

  private:
    XDirectPut(xcb_connection_t* connection, std::uint32_t window, const Format& format,
               std::function<void()> visibilityChanged);

    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t gc_;
    Format format_;
    int depth_ = 24;
    std::uint32_t maxRequestBytes_;
    std::function<void()> visibilityChanged_;
    bool unobscured_ = false;
    std::vector<std::uint8_t> rows_;  // kept: a put runs 75 times a second
};

}  // namespace playback
