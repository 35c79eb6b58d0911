// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowStates.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace app {

namespace {

// Marks an X11 window as one that task bars and pagers leave out, through an event filter that
// lives as long as the window. At each Show the filter writes the states on the native window,
// then queues a request to the window manager that runs from the event loop, after the map. Both
// steps use the same atoms, asked of the server once and kept.
struct Atoms {
    xcb_atom_t state = XCB_ATOM_NONE, skipTaskbar = XCB_ATOM_NONE, skipPager = XCB_ATOM_NONE;
};

// Null without an application object or on another platform than X11; the event filter then leaves
// the window alone.
xcb_connection_t* connectionOf() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 lets the server create a name it does not know yet. xcb allocates the reply with malloc,
// hence free as the deleter; a failed request gives XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

const Atoms& atoms(xcb_connection_t* c) {
    // Filled at the first call, since each name costs a round trip to the server; later calls do
    // not look at their connection.
    static const Atoms a{intern(c, "_NET_WM_STATE"), intern(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                         intern(c, "_NET_WM_STATE_SKIP_PAGER")};
    return a;
}

// Before the map: the property itself, beside the states already there (Qt
// keeps what it finds when it writes its own).
void writeStates(xcb_connection_t* c, xcb_window_t window) {
    const Atoms& a = atoms(c);
    std::vector<xcb_atom_t> states;
    const auto cookie = xcb_get_property(c, 0, window, a.state, XCB_ATOM_ATOM, 0, 64);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    // A property that is not there comes back with format 0, so the list starts empty and ends
    // with just the two skip states.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four: 12 bytes are 3 atoms.
        states.assign(held, held + xcb_get_property_value_length(reply.get()) / 4);
    }
    // A window shown again may still carry both states, and they must not pile up.
    for (xcb_atom_t s : {a.skipTaskbar, a.skipPager})
        if (std::find(states.begin(), states.end(), s) == states.end()) states.push_back(s);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.state, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_flush(c);
}

// Once mapped: the window manager owns the property, and is asked (EWMH).
void askStates(xcb_connection_t* c, xcb_window_t window) {
    const Atoms& a = atoms(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = a.state;
    message.data.data32[0] = 1;  // add
    message.data.data32[1] = a.skipTaskbar;
    message.data.data32[2] = a.skipPager;
    message.data.data32[3] = 1;  // from an application
    // Sent to the root window with these masks because that is where a window manager listens for
    // such requests; sent to the window itself it would not reach it.
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// Qt sends the widget its Show before it maps the native window.
class TaskBarStates : public QObject {
  public:
    explicit TaskBarStates(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            if (xcb_connection_t* c = connectionOf()) {
                // winId() creates the native window if there is none yet, so the property has a
                // window to go on before the map.
                const auto id = xcb_window_t(window_.winId());
                writeStates(c, id);
                // The filter is the timer's context: if the window is destroyed first, taking the
                // filter along, the request is dropped.
                QTimer::singleShot(0, this, [c, id] { askStates(c, id); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget& window_;
};

}  // namespace

void keepOffTaskBars(QWidget& window) {
    new TaskBarStates(window);
}

}  // namespace app
