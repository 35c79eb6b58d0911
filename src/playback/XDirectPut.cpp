// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/XDirectPut.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace playback {
namespace {

// Where a channel of 8 bits lands in a mask of any width (wider ones repeat
// the top bits, as 0xff must stay full).
std::uint32_t placed(std::uint32_t value8, std::uint32_t mask) {
    // Five bits at 0xf800 keep the top five of the value: 0xff becomes 31, then 0xf800. Ten bits
    // repeat the top two below: 0xff becomes 0x3ff. The cap at 16 keeps the last shift from going
    // negative.
    const int bits = std::min(std::popcount(mask), 16);
    const std::uint32_t v =
        bits <= 8 ? value8 >> (8 - bits) : (value8 << (bits - 8)) | (value8 >> (16 - bits));
    return (v << std::countr_zero(mask)) & mask;
}

bool contiguous(std::uint32_t mask) {
    // One unbroken run has as many set bits as lie between its ends: 0xf800 has 5, and 32 - 16 -
    // 11 is 5. placed() relies on this, as it shifts a channel as one piece.
    return mask != 0 && std::popcount(mask) == 32 - std::countl_zero(mask) - std::countr_zero(mask);
}

template <typename T>
struct Reply {
    // Owned: xcb returns replies in malloc'd memory that the caller frees. Null stands for a
    // failed request.
    T* p;
    ~Reply() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

}  // namespace

bool XDirectPut::Format::native() const {
    // Beyond equal masks, the byte order must be this machine's, since RGB32 pixels are stored as
    // native 32-bit words. A fill of the top byte fits too, as that byte is 0xff in RGB32.
    return bitsPerPixel == 32 && red == 0xff0000 && green == 0xff00 && blue == 0xff &&
           (fill == 0 || fill == 0xff000000u) &&
           msbFirst == (std::endian::native == std::endian::big);
}

std::size_t XDirectPut::Format::convert(const std::uint32_t* in, std::size_t count,
                                        std::uint8_t* out) const {
    const int bytes = bitsPerPixel / 8;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = in[i];
        const std::uint32_t p = placed((c >> 16) & 0xff, red) | placed((c >> 8) & 0xff, green) |
                                placed(c & 0xff, blue) | fill;
        // Byte by byte, so the result does not depend on this machine's order: the 16-bit pixel
        // 0xf800 goes out as 00 f8, or as f8 00 when msbFirst.
        for (int b = 0; b < bytes; ++b)
            out[b] = std::uint8_t(p >> (8 * (msbFirst ? bytes - 1 - b : b)));
        out += bytes;
    }
    return count * std::size_t(bytes);
}

std::unique_ptr<XDirectPut> XDirectPut::forWindow(QWindow* window,
                                                  std::function<void()> visibilityChanged) {
    // Null on a platform other than X11, which ends the attempt below.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window) return nullptr;
    xcb_connection_t* c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    if (!c || !id) return nullptr;
    // Waits for the server's answer. It serves twice: the visual picks the pixel layout, and
    // your_event_mask is needed when visibility events are asked for.
    const Reply<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr)};
    if (!attributes) return nullptr;
    // The window's visual, and the pixel layout of its depth.
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_visualtype_t* visual = nullptr;
    int depth = 0;
    // Visuals are listed by screen and depth, so the search yields the depth along with the
    // visual; the depth then selects the pixmap format. Finding it stops the outer loops as well.
    for (auto s = xcb_setup_roots_iterator(setup); s.rem && !visual; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem && !visual;
             xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual) {
                    visual = v.data;
                    depth = d.data->depth;
                    break;
                }
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return nullptr;
    Format f;
    // Stays 0 when no pixmap format has this depth, and the check below then refuses the window.
    f.bitsPerPixel = 0;
    for (auto p = xcb_setup_pixmap_formats_iterator(setup); p.rem; xcb_format_next(&p))
        if (p.data->depth == depth) {
            f.bitsPerPixel = p.data->bits_per_pixel;
            f.scanlinePad = p.data->scanline_pad;
        }
    f.red = visual->red_mask;
    f.green = visual->green_mask;
    f.blue = visual->blue_mask;
    // convert() writes whole bytes and put() divides by the padding, so both must hold before a
    // Format is used.
    const bool usable = (f.bitsPerPixel == 16 || f.bitsPerPixel == 24 || f.bitsPerPixel == 32) &&
                        depth <= f.bitsPerPixel && f.scanlinePad % 8 == 0 && f.scanlinePad > 0 &&
                        contiguous(f.red) && contiguous(f.green) && contiguous(f.blue);
    if (!usable) return nullptr;
    // Depth 32 is taken apart because shifting a 32-bit value by 32 is undefined. Depth 24 with
    // 8-bit channels leaves no fill; depth 32 leaves 0xff000000, which keeps the window opaque.
    const std::uint32_t depthBits = depth >= 32 ? 0xffffffffu : (1u << depth) - 1;
    f.fill = depthBits & ~(f.red | f.green | f.blue);
    f.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    // The server tells of covers only to a client that asks.
    if (!(attributes->your_event_mask & XCB_EVENT_MASK_VISIBILITY_CHANGE)) {
        // Setting the mask replaces this connection's whole selection, so the events Qt already
        // asked for must be carried over, or Qt would stop receiving them.
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
    }
    auto put = std::unique_ptr<XDirectPut>(new XDirectPut(c, id, f, std::move(visibilityChanged)));
    put->depth_ = depth;
    return put;
}

XDirectPut::XDirectPut(xcb_connection_t* connection, std::uint32_t window, const Format& format,
                       std::function<void()> visibilityChanged)
    : connection_(connection),
      window_(window),
      gc_(xcb_generate_id(connection)),
      format_(format),
      maxRequestBytes_(xcb_get_maximum_request_length(connection) * 4),
      visibilityChanged_(std::move(visibilityChanged)) {
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // The application keeps a bare pointer to the filter, so the destructor has to take it out
    // again.
    qApp->installNativeEventFilter(this);
}

XDirectPut::~XDirectPut() {
    if (qApp) qApp->removeNativeEventFilter(this);
    xcb_free_gc(connection_, gc_);
}

void XDirectPut::put(const QImage& image, QPoint at) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return;
    const int pad = format_.scanlinePad;
    // Row bits rounded up to the padding, then turned into bytes: 101 pixels of 16 bits padded to
    // 32 make 1616, then 1632 bits, so 204 bytes.
    const std::size_t stride = std::size_t((w * format_.bitsPerPixel + pad - 1) / pad * pad / 8);
    // Rows go out as one block, so matching pixels are not enough: the image's row length must be
    // the server's too.
    const bool asIs = format_.native() && std::size_t(image.bytesPerLine()) == stride;
    // Requests are bounded: a tall picture goes in bands.
    const int perRequest = std::max(1, int((maxRequestBytes_ - 64) / stride));
    // Room for one band, reused by later bands and pictures; it is only replaced when too small.
    if (!asIs && rows_.size() < stride * std::size_t(std::min(h, perRequest)))
        rows_.assign(stride * std::size_t(std::min(h, perRequest)), 0);
    for (int top = 0; top < h; top += perRequest) {
        const int rows = std::min(perRequest, h - top);
        const std::uint8_t* data = image.constScanLine(top);
        if (!asIs) {
            for (int r = 0; r < rows; ++r)
                format_.convert(
                    reinterpret_cast<const std::uint32_t*>(image.constScanLine(top + r)),
                    std::size_t(w), rows_.data() + std::size_t(r) * stride);
            data = rows_.data();
        }
        // The bytes have been copied or written when this returns, so rows_ can be refilled for
        // the next band. Each band is moved down by the rows before it.
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(w),
                      std::uint16_t(rows), std::int16_t(at.x()), std::int16_t(at.y() + top), 0,
                      std::uint8_t(depth_), std::uint32_t(stride * std::size_t(rows)), data);
    }
}

void XDirectPut::flush() {
    // put() only queues its requests; without this they may wait in xcb's buffer.
    xcb_flush(connection_);
}

bool XDirectPut::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    // The type must be checked before the cast. Every path returns false, so Qt still handles the
    // event itself.
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool unobscured = unobscured_;
    // The top bit only marks events sent by another client, so it is masked off.
    switch (event->response_type & 0x7f) {
        case XCB_VISIBILITY_NOTIFY: {
            const auto* v = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
            // Events for other windows on the connection come through here too. A partly covered
            // window counts as covered.
            if (v->window == window_) unobscured = v->state == XCB_VISIBILITY_UNOBSCURED;
            break;
        }
        case XCB_UNMAP_NOTIFY:
            // An unmapped window cannot be seen; a later visibility event can set the state again.
            if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window_)
                unobscured = false;
            break;
        default:
            return false;
    }
    if (unobscured != unobscured_) {
        // Stored before the call, so that a callback reading unobscured() gets the new state.
        // Repeated events with the same state call nothing.
        unobscured_ = unobscured;
        if (visibilityChanged_) visibilityChanged_();
    }
    return false;
}

}  // namespace playback
