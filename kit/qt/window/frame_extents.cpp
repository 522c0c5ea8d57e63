// The frame a window manager will put round a window, asked before the
// window shows. The managers that follow the desktop's common hints
// answer the request _NET_REQUEST_FRAME_EXTENTS, sent for a window not yet
// mapped, by setting its _NET_FRAME_EXTENTS as they would frame it; until
// the window shows, nothing else tells it, and a guess is off by the
// manager's own title bar and borders.
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "kit/qt/window/windows.h"

namespace kit::qt {

namespace {

// A reply of the X server, freed as its library asks.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> owned(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    const auto reply = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, length, name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property of the given type (at most
// `count`); none when it is not set.
std::vector<std::uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                  std::uint32_t count) {
    const xcb_get_property_cookie_t asked = xcb_get_property(c, 0, window, property, type, 0, count);
    const auto reply = owned(xcb_get_property_reply(c, asked, nullptr));
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(data, data + std::max(length, 0));
}

}  // namespace

std::optional<QMargins> askFrameExtents(QWidget* window) {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window || !window->isWindow()) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    if (!c || xcb_connection_has_error(c)) return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return std::nullopt;
    const xcb_atom_t request = atomOf(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atomOf(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t supported = atomOf(c, "_NET_SUPPORTED");
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || supported == XCB_ATOM_NONE) return std::nullopt;
    // Only a manager that says it answers is asked: the others would leave
    // the start waiting for nothing.
    const std::vector<std::uint32_t> offered = values(c, screen->root, supported, XCB_ATOM_ATOM, 1024);
    if (std::find(offered.begin(), offered.end(), request) == offered.end()) return std::nullopt;

    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The manager answers between its other work: a few milliseconds.
    for (int attempt = 0; attempt < 125; ++attempt) {
        const std::vector<std::uint32_t> v = values(c, id, extents, XCB_ATOM_CARDINAL, 4);
        // Left, right, top, bottom; a manager's borders are some pixels.
        if (v.size() == 4 && *std::max_element(v.begin(), v.end()) <= 1000)
            return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                            static_cast<int>(v[3]));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

}  // namespace kit::qt
