#pragma once

#include <QString>

class QWidget;

namespace kvq::test {

// How the X server stacks the display's windows, read over a connection of its own. Without a
// window manager every top-level window is a child of the root window, and the server's order of
// the root's children, bottom to top, is what the reader sees. A window manager puts each window
// into a frame of its own and publishes the order of the windows it manages on the root
// (_NET_CLIENT_LIST_STACKING); that order is read then.
class XStacking {
public:
    XStacking();
    ~XStacking();
    XStacking(const XStacking&) = delete;
    XStacking& operator=(const XStacking&) = delete;

    // Empty when `upper` is mapped and stands above `lower` (or `lower` is not mapped); else why not.
    QString above(const QWidget* upper, const QWidget* lower) const;
    // The same for two X windows by their ids.
    QString above(quint32 upper, quint32 lower) const;

private:
    struct Connection;
    Connection* m_connection;
};

} // namespace kvq::test
