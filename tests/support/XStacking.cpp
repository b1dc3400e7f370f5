/*
 * Answers whether one top-level window is stacked above another on the X display, over a separate
 * xcb connection. The constructor connects and remembers the root of the first screen; root stays
 * 0 when connecting fails, and above() reports that. above() maps widgets to X window ids,
 * requires the upper window to be viewable, then takes the window manager's stacking list or,
 * lacking one, the root's children in server order, and compares the two windows' positions,
 * bottom first.
 */
#include "XStacking.h"

#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace kvq::test {

struct XStacking::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = 0;
};

XStacking::XStacking() : m_connection(new Connection)
{
    // xcb_connect returns a connection object even on failure; xcb_connection_has_error tells the
    // two apart.
    m_connection->xcb = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection->xcb) == 0)
        m_connection->root = xcb_setup_roots_iterator(xcb_get_setup(m_connection->xcb)).data->root;
}

XStacking::~XStacking()
{
    xcb_disconnect(m_connection->xcb);
    delete m_connection;
}

namespace {

// The X window of a shown top-level widget, or 0.
xcb_window_t windowOf(const QWidget* widget)
{
    // A widget with no native window yet gives 0.
    const QWindow* handle = widget ? widget->windowHandle() : nullptr;
    return handle ? xcb_window_t(handle->winId()) : 0;
}

bool viewable(xcb_connection_t* xcb, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, window), nullptr);
    // Viewable means mapped with every ancestor mapped; a missing reply, as for a destroyed
    // window, counts as not viewable.
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return result;
}

// The windows a window manager manages, bottom first; empty without a window manager.
std::vector<xcb_window_t> managedStacking(xcb_connection_t* xcb, xcb_window_t root)
{
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 1, sizeof name - 1, name), nullptr);
    std::vector<xcb_window_t> windows;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* list = xcb_get_property_reply(
            xcb, xcb_get_property(xcb, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (list && list->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
            // The value length is in bytes, so dividing by 4 gives the number of window ids; at
            // most 4096 ids are read.
            windows.assign(ids, ids + xcb_get_property_value_length(list) / 4);
        }
        std::free(list);
    }
    std::free(atom);
    return windows;
}

std::vector<xcb_window_t> rootChildren(xcb_connection_t* xcb, xcb_window_t root)
{
    std::vector<xcb_window_t> windows;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, root), nullptr)) {
        // The X server returns the root's children in stacking order, bottom first.
        const xcb_window_t* children = xcb_query_tree_children(tree);
        windows.assign(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return windows;
}

} // namespace

QString XStacking::above(const QWidget* upper, const QWidget* lower) const
{
    return above(windowOf(upper), windowOf(lower));
}

QString XStacking::above(quint32 upper, quint32 lower) const
{
    xcb_connection_t* xcb = m_connection->xcb;
    if (!m_connection->root)
        return QStringLiteral("no X display");
    const xcb_window_t top = upper;
    const xcb_window_t bottom = lower;
    if (!top || !viewable(xcb, top))
        return QStringLiteral("the upper window is not on the screen");
    // An unmapped or unknown lower window cannot cover anything, so the upper one counts as above.
    if (!bottom || !viewable(xcb, bottom))
        return {};
    std::vector<xcb_window_t> order = managedStacking(xcb, m_connection->root);
    if (order.empty())
        order = rootChildren(xcb, m_connection->root);
    if (order.empty())
        return QStringLiteral("the root window's children cannot be read");
    const int count = int(order.size());
    int topAt = -1;
    int bottomAt = -1;
    for (int i = 0; i < count; ++i) { // bottom first
        if (order[size_t(i)] == top)
            topAt = i;
        if (order[size_t(i)] == bottom)
            bottomAt = i;
    }
    if (topAt < 0 || bottomAt < 0)
        return QStringLiteral("a window is not a child of the root (a window manager framed it?)");
    // Example: order {A, B, C} with upper A and lower C gives topAt 0 and bottomAt 2, reported as
    // "0 of 3, the other 2".
    if (topAt < bottomAt)
        return QStringLiteral("stacked under the other window (%1 of %2, the other %3)")
            .arg(topAt)
            .arg(count)
            .arg(bottomAt);
    return {};
}

} // namespace kvq::test
