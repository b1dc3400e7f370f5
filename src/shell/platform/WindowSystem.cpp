#include "shell/platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>
#endif

namespace kvq::platform {

#if QT_CONFIG(xcb)
namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

} // namespace
#endif

void sendPendingWindowChanges()
{
#if QT_CONFIG(xcb)
    if (xcb_connection_t* connection = x11Connection())
        xcb_flush(connection);
#endif
}

namespace {

// Adds states to those the window asks the window manager for when it comes on the screen, or
// takes them away.
void askForStates(QWindow& window, std::initializer_list<const char*> names, bool ask = true)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    // What the window already asks for stays: Qt writes its own states (modal, full screen) into
    // the same list when it maps the window, keeping what it finds there.
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    for (const char* name : names) {
        const xcb_atom_t named = atom(connection, name);
        const auto found = std::find(states.begin(), states.end(), named);
        if (ask && named != XCB_ATOM_NONE && found == states.end())
            states.push_back(named);
        if (!ask && found != states.end())
            states.erase(found);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
#else
    Q_UNUSED(window);
    Q_UNUSED(names);
    Q_UNUSED(ask);
#endif
}

#if QT_CONFIG(xcb)
// Asks the window manager, which holds the states of a window it manages, to add one or two or take
// them away: a message to the root window in the name of the window, as a normal application sends
// it.
void changeState(xcb_connection_t* connection, xcb_window_t id, bool add, const char* name,
                 const char* other = nullptr)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    constexpr uint32_t Remove = 0, Add = 1, FromApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom(connection, "_NET_WM_STATE");
    message.data.data32[0] = add ? Add : Remove;
    message.data.data32[1] = atom(connection, name);
    message.data.data32[2] = other ? atom(connection, other) : xcb_atom_t(XCB_ATOM_NONE);
    message.data.data32[3] = FromApplication;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}
#endif

} // namespace

void keepOffTaskbar(QWindow& window)
{
    askForStates(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

void tieToOwner(QWindow& window, QWindow& owner)
{
    window.setTransientParent(&owner);
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window.handle() || !owner.handle())
        return;
    const auto ownerId = xcb_window_t(owner.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerId);
    xcb_flush(connection);
#endif
}

void askForFullScreen(QWindow& window, bool fullScreen)
{
    askForStates(window, {"_NET_WM_STATE_FULLSCREEN"}, fullScreen);
}

void askToStayAbove(QWindow& window, bool above)
{
#if QT_CONFIG(xcb)
    // A window that is not on the screen has no window manager's states yet: what it asks for is
    // read from its own list when it comes.
    if (!window.isVisible()) {
        askForStates(window, {"_NET_WM_STATE_ABOVE"}, above);
        return;
    }
    if (xcb_connection_t* connection = x11Connection())
        changeState(connection, xcb_window_t(window.winId()), above, "_NET_WM_STATE_ABOVE");
#else
    Q_UNUSED(window);
    Q_UNUSED(above);
#endif
}

void askForNormalSize(QWindow& window, QSize size)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window.isVisible())
        return;
    const auto id = xcb_window_t(window.winId());
    changeState(connection, id, false, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    const qreal scale = window.devicePixelRatio();
    const uint32_t values[] = {uint32_t(size.width() * scale), uint32_t(size.height() * scale)};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    Q_UNUSED(size);
#endif
}

QString windowManagerName()
{
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = x11Connection();
    QWindow* any = qGuiApp ? qGuiApp->topLevelWindows().value(0) : nullptr;
    if (!connection || !any)
        return {};
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(any->winId())), nullptr);
    if (!tree)
        return {};
    const xcb_window_t root = tree->root;
    std::free(tree);
    // The window manager names a window of its own on the root, and gives it its name.
    auto windowProperty = [connection](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr);
        QByteArray value;
        if (reply && reply->type == type)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    };
    const QByteArray check =
        windowProperty(root, atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() != sizeof(xcb_window_t))
        return {};
    xcb_window_t manager;
    std::memcpy(&manager, check.constData(), sizeof manager);
    return QString::fromUtf8(
        windowProperty(manager, atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING")));
#else
    return {};
#endif
}

} // namespace kvq::platform
