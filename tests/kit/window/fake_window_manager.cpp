// The fake manager listens on the root window for the structure events of
// its children, which is how a request sent to the root reaches it too; it
// never takes over the root's management, so it reaches the requests also
// when its hints are those of a manager that is gone.
#include "kit/window/fake_window_manager.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace kittest {

namespace {

// XCB hands out replies and events as malloc'ed memory that the caller must release with free; a
// null pointer is simply not freed.
template <class T>
using Owned = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Owned<T> owned(T* p) {
    return Owned<T>(p, &std::free);
}

xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
    // The 0 asks the server to create the atom if no client has used the name yet, so a missing
    // reply means an error and not an unknown name.
    const auto reply = owned(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!reply) throw std::runtime_error("the X server made no atom");
    return reply->atom;
}

// Every request sent so far has been carried out.
void sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

void setWindowProperty(xcb_connection_t* c, xcb_window_t on, xcb_atom_t property, xcb_window_t value) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, property, XCB_ATOM_WINDOW, 32, 1, &value);
}

// An unmapped window of the manager's, as managers make their check window.
xcb_window_t makeCheckWindow(xcb_connection_t* c, xcb_window_t root) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    // An input-only window must have depth 0 and border width 0, or the server rejects it;
    // XCB_COPY_FROM_PARENT is 0 when given as the depth.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    return window;
}

}  // namespace

// The constructor uses this connection until it starts the listener, then the listener alone does,
// and the destructor takes it back after the join. That order is why the mutex need not cover it.
struct FakeWindowManager::Server {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t check = 0, supported = 0, request = 0, extents = 0;
};

FakeWindowManager::FakeWindowManager(Hints hints, Answer answer, std::chrono::milliseconds delay, kit::Margins frame)
    : server_(std::make_unique<Server>()), answer_(answer), delay_(delay), frame_(frame) {
    Server& s = *server_;
    s.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(s.c)) {
        xcb_disconnect(s.c);
        throw std::runtime_error("no X server to connect to");
    }
    s.root = xcb_setup_roots_iterator(xcb_get_setup(s.c)).data->root;
    s.check = atomOf(s.c, "_NET_SUPPORTING_WM_CHECK");
    s.supported = atomOf(s.c, "_NET_SUPPORTED");
    s.request = atomOf(s.c, "_NET_REQUEST_FRAME_EXTENTS");
    s.extents = atomOf(s.c, "_NET_FRAME_EXTENTS");
    // Several clients may select this mask on one window, unlike substructure redirect. It also
    // brings the destroy event that the killed case waits for, so it must be selected before the
    // switch.
    const std::uint32_t listened = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(s.c, s.root, XCB_CW_EVENT_MASK, &listened);
    // A check property left on the root by another manager would spoil the noCheckWindow case,
    // which relies on there being none.
    xcb_delete_property(s.c, s.root, s.check);
    const xcb_atom_t offered[] = {s.supported, s.check, s.request, s.extents};
    xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, s.root, s.supported, XCB_ATOM_ATOM, 32, 4, offered);
    sync(s.c);
    switch (hints) {
        case Hints::running: {
            const xcb_window_t own = makeCheckWindow(s.c, s.root);
            // A client trusts the hint when the window named by the root carries the same property
            // naming itself, so both are set.
            setWindowProperty(s.c, own, s.check, own);
            setWindowProperty(s.c, s.root, s.check, own);
            break;
        }
        case Hints::killed: {
            // The manager's own connection: its windows go with it, the
            // root's properties stay.
            xcb_connection_t* gone = xcb_connect(nullptr, nullptr);
            const xcb_window_t own = makeCheckWindow(gone, s.root);
            setWindowProperty(gone, own, s.check, own);
            setWindowProperty(gone, s.root, s.check, own);
            // The root's property must have reached the server before the connection closes, or
            // the hint could be lost with it.
            sync(gone);
            xcb_disconnect(gone);
            // The server destroys the window some time after the disconnect. Waiting for the event
            // ensures that the root already names a dead window when the constructor returns.
            for (;;) {
                const auto event = owned(xcb_wait_for_event(s.c));
                if (!event) throw std::runtime_error("the X server went");
                if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                    reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == own)
                    break;
            }
            break;
        }
        // The window exists but lacks the property naming itself, so only the root's half of the
        // pair is there.
        case Hints::notItsOwn: setWindowProperty(s.c, s.root, s.check, makeCheckWindow(s.c, s.root)); break;
        case Hints::noCheckWindow: break;
    }
    sync(s.c);
    // The pipe lets the destructor wake a listener that is blocked in poll with no time limit.
    if (pipe(stop_) != 0) throw std::runtime_error("no pipe");
    listener_ = std::thread([this] { listen(); });
}

FakeWindowManager::~FakeWindowManager() {
    const char stop = 1;
    // Without this byte the listener might never leave poll and the join would hang, hence the
    // abort. The join comes before the closes because the thread still uses the pipe and the
    // connection.
    if (write(stop_[1], &stop, 1) != 1) std::abort();
    listener_.join();
    close(stop_[0]);
    close(stop_[1]);
    Server& s = *server_;
    // Properties on the root outlive the connection that set them, so they are removed by hand;
    // the check windows made on this connection go with it.
    xcb_delete_property(s.c, s.root, s.check);
    xcb_delete_property(s.c, s.root, s.supported);
    sync(s.c);
    xcb_disconnect(s.c);
}

int FakeWindowManager::requests(int count, std::chrono::milliseconds within) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count runs from construction, so requests heard before this call satisfy it at once. On
    // a timeout the result is below count; it can also be above.
    heard_.wait_for(lock, within, [&] { return requests_ >= count; });
    return requests_;
}

void FakeWindowManager::listen() {
    Server& s = *server_;
    pollfd ready[2] = {{xcb_get_file_descriptor(s.c), POLLIN, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
        // The queue is emptied before poll, since XCB may already have read events off the socket
        // during an earlier round trip, and poll would not report those.
        while (const auto event = owned(xcb_poll_for_event(s.c))) {
            // The top bit marks an event sent by a client, as these requests are: 33 arrives as
            // 161, and 161 & 0x7f gives 33 again.
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (message->type != s.request) continue;
            {
                // The lock is released before the answer, which may sleep, so requests() can
                // report a request that is still unanswered.
                const std::lock_guard<std::mutex> lock(mutex_);
                ++requests_;
            }
            heard_.notify_all();
            answer(message->window);
        }
        if (xcb_connection_has_error(s.c) || ready[1].revents) return;
        poll(ready, 2, -1);
    }
}

void FakeWindowManager::answer(unsigned window) {
    Server& s = *server_;
    // Left, right, top, bottom.
    const std::uint32_t extents[] = {static_cast<std::uint32_t>(frame_.left), static_cast<std::uint32_t>(frame_.right),
                                     static_cast<std::uint32_t>(frame_.top), static_cast<std::uint32_t>(frame_.bottom)};
    switch (answer_) {
        // Sleeping here holds up the whole listener: later requests wait their turn, and so does
        // the destructor's join.
        case Answer::late: std::this_thread::sleep_for(delay_); [[fallthrough]];
        case Answer::atOnce:
            xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, window, s.extents, XCB_ATOM_CARDINAL, 32, 4, extents);
            // Without the flush the answer could sit in the output buffer while the listener
            // sleeps in poll.
            xcb_flush(s.c);
            break;
        case Answer::never: break;
        case Answer::neverHolding:
            // No other client's request is carried out meanwhile: every
            // round trip of the asking window's program takes this long.
            xcb_grab_server(s.c);
            // The grab has to reach the server before the sleep starts, or the server would stay
            // free for the whole delay.
            xcb_flush(s.c);
            std::this_thread::sleep_for(delay_);
            xcb_ungrab_server(s.c);
            xcb_flush(s.c);
            break;
    }
}

}  // namespace kittest
