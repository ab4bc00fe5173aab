#include "x11_selection_owner.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace pb::fake {

namespace {

// Replies and events from xcb are malloc'd.
template <typename T>
using XcbPointer = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbPointer<T> own(T* pointer) {
    return XcbPointer<T>(pointer, &std::free);
}

struct Atoms {
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t timestamp = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t text = XCB_ATOM_NONE;
};

Atoms intern_atoms(xcb_connection_t* connection) {
    constexpr std::array<std::string_view, 5> names{"CLIPBOARD", "TARGETS", "TIMESTAMP", "UTF8_STRING", "TEXT"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(names[i].size()), names[i].data());
    }
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const auto reply = own(xcb_intern_atom_reply(connection, cookies[i], nullptr))) {
            atoms[i] = reply->atom;
        }
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
}

struct Selection {
    xcb_connection_t* connection;
    Atoms atoms;
    QByteArray utf8;
    xcb_timestamp_t owned_since;
};

// Answers one request for the selection; an unknown target is refused, as ICCCM asks.
void answer(const Selection& selection, const xcb_selection_request_event_t& request) {
    xcb_connection_t* connection = selection.connection;
    const Atoms& atoms = selection.atoms;
    xcb_selection_notify_event_t reply{};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = request.time;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    // Old clients name no property; the target then stands in for it.
    reply.property = request.property == XCB_ATOM_NONE ? request.target : request.property;

    // The largest request the server takes, in bytes, less room for the request's header.
    const std::size_t max_bytes = std::size_t{xcb_get_maximum_request_length(connection)} * 4 - 64;
    const bool text_target = request.target == atoms.utf8 || request.target == atoms.text
        || request.target == XCB_ATOM_STRING;
    if (request.target == atoms.targets) {
        const std::array<xcb_atom_t, 5> offered{atoms.targets, atoms.timestamp, atoms.utf8, atoms.text,
                                                XCB_ATOM_STRING};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, reply.property, XCB_ATOM_ATOM, 32,
                            offered.size(), offered.data());
    } else if (request.target == atoms.timestamp) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, reply.property,
                            XCB_ATOM_INTEGER, 32, 1, &selection.owned_since);
    } else if (text_target && static_cast<std::size_t>(selection.utf8.size()) <= max_bytes) {
        // The stand-in's texts are UTF-8 throughout; STRING and TEXT get the same bytes.
        const xcb_atom_t type = request.target == XCB_ATOM_STRING ? xcb_atom_t{XCB_ATOM_STRING} : atoms.utf8;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, reply.property, type, 8,
                            static_cast<uint32_t>(selection.utf8.size()), selection.utf8.constData());
    } else {
        reply.property = XCB_ATOM_NONE;
    }
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    xcb_flush(connection);
}

// Serves requests for the selection until another client owns the clipboard or the
// display goes away.
[[noreturn]] void serve(const Selection& selection) {
    while (const auto event = own(xcb_wait_for_event(selection.connection))) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            ::_exit(0);
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event.get());
            if (request.selection == selection.atoms.clipboard) {
                answer(selection, request);
            }
        }
    }
    ::_exit(1);
}

// The owner keeps nothing of the run that made it but its display connection: not the
// run's output pipes, whose readers wait for them to close, and not the state folder's lock.
void detach_from_parent(int display_fd) {
    ::setsid();
    const int null_device = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) {
        ::dup2(null_device, fd);
    }
    if (display_fd > 3) {
        ::close_range(3, static_cast<unsigned>(display_fd) - 1, 0);
    }
    ::close_range(static_cast<unsigned>(display_fd) + 1, ~0U, 0);
}

// A server time to own the selection from (ICCCM asks for one, not CurrentTime): the
// time stamp of a zero-length property change on our own window.
xcb_timestamp_t server_time(xcb_connection_t* connection, xcb_window_t window) {
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    while (const auto event = own(xcb_wait_for_event(connection))) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
        }
    }
    return XCB_CURRENT_TIME;
}

// Takes the selection on a new window; false when it could not.
bool take_selection(xcb_connection_t* connection, const Selection& selection, xcb_window_t window) {
    xcb_set_selection_owner(connection, window, selection.atoms.clipboard, selection.owned_since);
    const auto owner = own(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection.atoms.clipboard), nullptr));
    return owner && owner->owner == window;
}

}  // namespace

void own_clipboard_in_background(const QByteArray& utf8) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    Selection selection{connection, intern_atoms(connection), utf8, server_time(connection, window)};

    // The selection is taken here, before the fork, so that once this returns a paste
    // anywhere gets the text; the child only answers for it.
    if (!take_selection(connection, selection, window)) {
        xcb_disconnect(connection);
        return;
    }
    const pid_t owner = ::fork();
    if (owner < 0) {
        xcb_disconnect(connection);  // the window goes, and the selection with it
        return;
    }
    if (owner == 0) {
        detach_from_parent(xcb_get_file_descriptor(connection));
        serve(selection);
    }
    // The connection is the owner's now: this side only lets go of its descriptor, and
    // is not waited for, since the owner outlives this run.
    ::close(xcb_get_file_descriptor(connection));
}

}  // namespace pb::fake
