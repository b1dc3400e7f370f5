/*
 * Finds the X windows of one process among the root window's direct children by their _NET_WM_PID
 * property, and sends each viewable one a WM_DELETE_WINDOW client message. Each call opens its own
 * connection to the default display and disconnects on return, and every reply is released through
 * Reply. When built without XCB support, the function always returns false.
 */
#include "PreviewWindows.h"

#ifdef KVQ_HAVE_XCB
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#endif

namespace kvq::builder {

#ifdef KVQ_HAVE_XCB

namespace {

// xcb hands its replies back as malloc'd memory owned by the caller, so they are released with
// free rather than delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Interns the atom, creating it on the server if it does not exist yet (only_if_exists is 0);
// returns NONE when the request fails.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

bool askWindowsToClose(qint64 pid)
{
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t* c = connection.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    // Without any one of these atoms, no window can be matched to the pid or asked to close, so
    // the function gives up as if no X display were there.
    if (!screen || wmPid == XCB_ATOM_NONE || protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE)
        return false;

    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr));
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    bool asked = false;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        const Reply<xcb_get_property_reply_t> owner(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // The pid is read as one 32-bit CARDINAL; a window without the property, or with a value
        // of another length, is not taken for the process.
        if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
            *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) != std::uint32_t(pid))
            continue;
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        // Windows that are not mapped are skipped, so a process showing none yields false.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask, the message goes only to the client that created the window;
        // the xcb_flush below sends all queued messages before the connection closes.
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        asked = true;
    }
    xcb_flush(c);
    return asked;
}

#else

bool askWindowsToClose(qint64)
{
    return false;
}

#endif

} // namespace kvq::builder
