/*
 * Inspects and drives windows on the X display for tests, over a separate xcb connection to the
 * first screen the server lists. The query methods read EWMH and ICCCM properties, attributes and
 * geometry. activate and minimise send client messages to the root for the window manager to act
 * on. addBottomPanel and addWindow create windows of this connection. Their ids go into
 * Connection::added, and each one is destroyed either by remove or when the object is destroyed.
 * Methods that need the root return 0, false or an empty value while the screen is null.
 */
#include "XWindows.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace kvq::test {

// Owned by XWindows through a raw pointer; screen stays null when the connection failed.
struct XWindows::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_screen_t* screen = nullptr;
    std::vector<xcb_window_t> added; // panels and windows, removed with the connection
};

XWindows::XWindows() : m_connection(new Connection)
{
    m_connection->xcb = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection->xcb) == 0)
        m_connection->screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection->xcb)).data;
}

// Destroys each window still listed in added before disconnecting; the flush sends those requests
// out first.
XWindows::~XWindows()
{
    for (xcb_window_t window : m_connection->added)
        xcb_destroy_window(m_connection->xcb, window);
    xcb_flush(m_connection->xcb);
    xcb_disconnect(m_connection->xcb);
    delete m_connection;
}

namespace {

xcb_atom_t atom(xcb_connection_t* xcb, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

QString atomName(xcb_connection_t* xcb, xcb_atom_t value)
{
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(xcb, xcb_get_atom_name(xcb, value), nullptr);
    QString name;
    if (reply) {
        // Empty when the server sends no reply, as for an unknown atom.
        name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
    }
    return name;
}

// The 32-bit values of a window's property, of any type.
std::vector<quint32> values32(xcb_connection_t* xcb, xcb_window_t window, const char* property)
{
    std::vector<quint32> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        xcb, xcb_get_property(xcb, 0, window, atom(xcb, property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The value length is in bytes, hence the division by 4.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

void sendToRoot(xcb_connection_t* xcb, xcb_window_t root, xcb_window_t window, const char* type,
                std::initializer_list<quint32> data)
{
    // Zero-initialised, so data32 slots past the given values stay 0; data32 holds five values.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(xcb, type);
    int i = 0;
    for (quint32 value : data)
        event.data.data32[i++] = value;
    // Sent to the root with the substructure-redirect and substructure-notify masks, as EWMH
    // requires for client requests to a window manager; the flush sends it at once.
    xcb_send_event(xcb, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(xcb);
}

} // namespace

bool XWindows::windowManager() const
{
    if (!m_connection->screen)
        return false;
    const std::vector<quint32> check =
        values32(m_connection->xcb, m_connection->screen->root, "_NET_SUPPORTING_WM_CHECK");
    // The root's property names a check window, which must carry the same property pointing to
    // itself. Example: root gives {0x400001} and 0x400001 gives {0x400001}, so true. A leftover id
    // from an exited manager reads as empty, so false.
    return !check.empty() && values32(m_connection->xcb, check.front(), "_NET_SUPPORTING_WM_CHECK") == check;
}

quint32 XWindows::idOf(const QWidget* widget)
{
    const QWindow* handle = widget ? widget->windowHandle() : nullptr;
    // 0 for a null widget or one without a native window yet.
    return handle ? quint32(handle->winId()) : 0;
}

QStringList XWindows::states(quint32 window) const
{
    QStringList names;
    // Each state atom is turned into its name, such as "_NET_WM_STATE_HIDDEN", so tests compare
    // strings.
    for (quint32 state : values32(m_connection->xcb, window, "_NET_WM_STATE"))
        names << atomName(m_connection->xcb, state);
    return names;
}

quint32 XWindows::transientFor(quint32 window) const
{
    const std::vector<quint32> owner = values32(m_connection->xcb, window, "WM_TRANSIENT_FOR");
    // 0 when the window has no WM_TRANSIENT_FOR property.
    return owner.empty() ? 0 : owner.front();
}

QList<quint32> XWindows::frameExtents(quint32 window) const
{
    // Set by a window manager as left, right, top, bottom; empty while none has set it.
    const std::vector<quint32> extents = values32(m_connection->xcb, window, "_NET_FRAME_EXTENTS");
    return QList<quint32>(extents.begin(), extents.end());
}

bool XWindows::viewable(quint32 window) const
{
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        m_connection->xcb, xcb_get_window_attributes(m_connection->xcb, window), nullptr);
    // True only for a mapped window whose ancestors are all mapped; false without a reply.
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return result;
}

QRect XWindows::geometry(quint32 window) const
{
    xcb_connection_t* xcb = m_connection->xcb;
    if (!m_connection->screen)
        return {};
    // Size comes from the geometry request and place from translating the window's origin to root
    // coordinates. The geometry's own x and y are relative to the parent, which can be a window
    // manager's frame.
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        xcb, xcb_translate_coordinates(xcb, window, m_connection->screen->root, 0, 0), nullptr);
    QRect result;
    // A null QRect when either reply is missing.
    if (size && place)
        result = QRect(place->dst_x, place->dst_y, size->width, size->height);
    std::free(size);
    std::free(place);
    return result;
}

quint32 XWindows::activeWindow() const
{
    if (!m_connection->screen)
        return 0;
    const std::vector<quint32> active =
        values32(m_connection->xcb, m_connection->screen->root, "_NET_ACTIVE_WINDOW");
    // 0 when no window manager publishes an active window.
    return active.empty() ? 0 : active.front();
}

void XWindows::activate(quint32 window) const
{
    if (!m_connection->screen)
        return;
    // Source 2: a pager or taskbar, which a window manager obeys at once.
    sendToRoot(m_connection->xcb, m_connection->screen->root, window, "_NET_ACTIVE_WINDOW",
               {2, XCB_CURRENT_TIME, 0});
}

void XWindows::minimise(quint32 window) const
{
    if (!m_connection->screen)
        return;
    // ICCCM's IconicState; the window manager performs it, so without one the window stays as it
    // is.
    constexpr quint32 IconicState = 3;
    sendToRoot(m_connection->xcb, m_connection->screen->root, window, "WM_CHANGE_STATE", {IconicState});
}

bool XWindows::pointerFree() const
{
    xcb_connection_t* xcb = m_connection->xcb;
    if (!m_connection->screen)
        return false;
    xcb_grab_pointer_reply_t* grab = xcb_grab_pointer_reply(
        xcb,
        xcb_grab_pointer(xcb, 0, m_connection->screen->root, XCB_EVENT_MASK_NO_EVENT, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    // A successful grab on the root means no other client holds the pointer. Any other status,
    // such as already grabbed or frozen, means false.
    const bool isFree = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    if (isFree) {
        // Releases the test grab at once so it does not itself hold the pointer.
        xcb_ungrab_pointer(xcb, XCB_CURRENT_TIME);
        xcb_flush(xcb);
    }
    return isFree;
}

quint32 XWindows::addBottomPanel(int height)
{
    xcb_connection_t* xcb = m_connection->xcb;
    xcb_screen_t* screen = m_connection->screen;
    if (!screen)
        return 0;
    const xcb_window_t panel = xcb_generate_id(xcb);
    const int width = screen->width_in_pixels;
    // Example: on a 1920x1080 screen with height 40 the panel spans y 1040 to 1079 across the full
    // width.
    const int top = screen->height_in_pixels - height;
    const quint32 background[] = {screen->white_pixel};
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, panel, screen->root, 0, int16_t(top), uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, background);
    const xcb_atom_t dock = atom(xcb, "_NET_WM_WINDOW_TYPE_DOCK");
    // The dock type and the struts are set before the window is mapped, so a window manager sees
    // them when it takes the window.
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, panel, atom(xcb, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &dock);
    // left, right, top, bottom; then the start and end of each along its edge
    const quint32 strut[12] = {0, 0, 0, quint32(height), 0, 0, 0, 0, 0, 0, 0, quint32(width - 1)};
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, panel, atom(xcb, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    // _NET_WM_STRUT takes only the first four values of the same array.
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, panel, atom(xcb, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32,
                        4, strut);
    xcb_map_window(xcb, panel);
    xcb_flush(xcb);
    // Tracked so that remove or the destructor destroys it.
    m_connection->added.push_back(panel);
    return panel;
}

quint32 XWindows::addWindow(const QRect& place)
{
    xcb_connection_t* xcb = m_connection->xcb;
    xcb_screen_t* screen = m_connection->screen;
    if (!screen)
        return 0;
    const xcb_window_t window = xcb_generate_id(xcb);
    const quint32 background[] = {screen->black_pixel};
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(place.x()), int16_t(place.y()),
                      uint16_t(place.width()), uint16_t(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, background);
    const xcb_atom_t normal = atom(xcb, "_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, atom(xcb, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &normal);
    // flags (the input field is set), input: the window takes the keyboard
    const quint32 hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    const char name[] = "another application";
    // The length excludes the terminating zero.
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(name)), name);
    xcb_map_window(xcb, window);
    xcb_flush(xcb);
    // Tracked so that remove or the destructor destroys it.
    m_connection->added.push_back(window);
    return window;
}

} // namespace kvq::test

namespace kvq::test {

// Only windows this object created are destroyed; other ids are ignored. Erasing the id first
// keeps the destructor from destroying it a second time.
void XWindows::remove(quint32 window)
{
    auto& added = m_connection->added;
    const auto found = std::find(added.begin(), added.end(), window);
    if (found == added.end())
        return;
    added.erase(found);
    xcb_destroy_window(m_connection->xcb, window);
    xcb_flush(m_connection->xcb);
}

} // namespace kvq::test
