// The frame a window manager will put round a window, asked before the
// window shows. The managers that follow the desktop's common hints
// answer the request _NET_REQUEST_FRAME_EXTENTS, sent for a window not yet
// mapped, by setting its _NET_FRAME_EXTENTS as they would frame it; until
// the window shows, nothing else tells it, and a guess is off by the
// manager's own title bar and borders.
//
// The request holds up the start, so it is sent only to a manager that is
// running (a killed one leaves its hints on the root window), and its
// answer is awaited as the property's change, against a deadline on the
// monotonic clock: a count of polls, each a round trip, would wait the
// longer the slower the display. The wait reads events on a connection of
// its own, so none of the events Qt's connection carries is taken from Qt.
#include <QGuiApplication>
#include <QWidget>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/qt/window/windows.h"

// Last: Xlib's names (None, Bool, Status ...) are macros. Only the name of
// Qt's display is read from it.
#include <X11/Xlib.h>

namespace kit::qt {

namespace {

// A reply or an event of the X server, freed as its library asks.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> owned(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// The reply to a request already sent. An error is taken here too: left to
// the connection's queue, it would reach Qt's error log (on Qt's
// connection) or end the wait (on the wait's own).
template <class Reply, class Cookie>
Owned<Reply> replyTo(xcb_connection_t* c, Cookie asked,
                     Reply* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    xcb_generic_error_t* error = nullptr;
    Reply* reply = read(c, asked, &error);
    std::free(error);
    return owned(reply);
}

// The atoms the request needs. An atom no client has made yet is none: no
// manager has set a hint that names it.
struct Atoms {
    xcb_atom_t check = XCB_ATOM_NONE;      // _NET_SUPPORTING_WM_CHECK
    xcb_atom_t supported = XCB_ATOM_NONE;  // _NET_SUPPORTED
    xcb_atom_t request = XCB_ATOM_NONE;    // _NET_REQUEST_FRAME_EXTENTS
    xcb_atom_t extents = XCB_ATOM_NONE;    // _NET_FRAME_EXTENTS
};

Atoms atomsOf(xcb_connection_t* c) {
    const char* const names[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
                                 "_NET_FRAME_EXTENTS"};
    xcb_intern_atom_cookie_t asked[4];
    for (int i = 0; i < 4; ++i)
        asked[i] = xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t atom[4];
    for (int i = 0; i < 4; ++i) {
        const auto reply = replyTo(c, asked[i], &xcb_intern_atom_reply);
        atom[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    return Atoms{atom[0], atom[1], atom[2], atom[3]};
}

// The 32-bit values of a window's property of the given type (at most
// `count`), from a request already sent; none when it is not set or the
// window is not there.
std::vector<std::uint32_t> values(xcb_connection_t* c, xcb_get_property_cookie_t asked, xcb_atom_t type) {
    const auto reply = replyTo(c, asked, &xcb_get_property_reply);
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(data, data + std::max(length, 0));
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, std::uint32_t count) {
    return xcb_get_property(c, 0, window, property, type, 0, count);
}

// Whether a running manager answers the request: the root names the
// manager's check window, that window names itself (so it is still there,
// and is the manager's, not a later window given the same number), and the
// root lists the request among those the manager supports.
bool managerAnswers(xcb_connection_t* c, xcb_window_t root, const Atoms& a) {
    const auto checkAsked = askProperty(c, root, a.check, XCB_ATOM_WINDOW, 1);
    const auto supportedAsked = askProperty(c, root, a.supported, XCB_ATOM_ATOM, 1024);
    const std::vector<std::uint32_t> check = values(c, checkAsked, XCB_ATOM_WINDOW);
    const std::vector<std::uint32_t> offered = values(c, supportedAsked, XCB_ATOM_ATOM);
    if (check.empty() || std::find(offered.begin(), offered.end(), a.request) == offered.end()) return false;
    const std::vector<std::uint32_t> itself =
        values(c, askProperty(c, check[0], a.check, XCB_ATOM_WINDOW, 1), XCB_ATOM_WINDOW);
    return !itself.empty() && itself[0] == check[0];
}

// The frame in the property's values: left, right, top, bottom; a
// manager's borders are some pixels.
std::optional<QMargins> marginsOf(const std::vector<std::uint32_t>& v) {
    if (v.size() != 4 || *std::max_element(v.begin(), v.end()) > 1000) return std::nullopt;
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
}

// Sends the request for `window` on the connection `c` of its own and waits
// for the manager to set the window's property, until the deadline.
std::optional<QMargins> requestAndWait(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, const Atoms& a) {
    using Clock = std::chrono::steady_clock;
    // Heard before the request goes out, so that an answer given at once is
    // not missed.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = a.request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    const Clock::time_point deadline = Clock::now() + frameExtentsDeadline;
    if (xcb_flush(c) <= 0) return std::nullopt;
    pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        while (const auto event = owned(xcb_poll_for_event(c))) {
            // An error: the window went before the manager answered.
            if (event->response_type == 0) return std::nullopt;
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (changed->window != window || changed->atom != a.extents || changed->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            return marginsOf(values(c, askProperty(c, window, a.extents, XCB_ATOM_CARDINAL, 4), XCB_ATOM_CARDINAL));
        }
        if (xcb_connection_has_error(c)) return std::nullopt;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return std::nullopt;
    }
}

}  // namespace

std::optional<QMargins> askFrameExtents(QWidget* window) {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window || !window->isWindow()) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    if (!c || xcb_connection_has_error(c)) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // On Qt's connection, which made the window: once this reply is in, the
    // server knows the window to any other connection. The root is the
    // window's own.
    const auto geometry = replyTo(c, xcb_get_geometry(c, id), &xcb_get_geometry_reply);
    if (!geometry) return std::nullopt;
    const Atoms a = atomsOf(c);
    if (a.check == XCB_ATOM_NONE || a.supported == XCB_ATOM_NONE || a.request == XCB_ATOM_NONE ||
        a.extents == XCB_ATOM_NONE || !managerAnswers(c, geometry->root, a))
        return std::nullopt;
    // The wait's own connection, to the display Qt's connection is to.
    Display* display = x11->display();
    const Connection own(xcb_connect(display ? DisplayString(display) : nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(own.get())) return std::nullopt;
    return requestAndWait(own.get(), geometry->root, id, a);
}

}  // namespace kit::qt
