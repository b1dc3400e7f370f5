#pragma once

#include <QString>

class QWidget;

namespace kvq::test {

// How the X server stacks the display's windows, read over a connection of its own. Without a
// window manager every top-level window is a child of the root window, and the server's order of
// the root's children, bottom to top, is what the reader sees.
class XStacking {
public:
    XStacking();
    ~XStacking();
    XStacking(const XStacking&) = delete;
    XStacking& operator=(const XStacking&) = delete;

    // Empty when `upper` is mapped and stands above `lower` (or `lower` is not mapped); else why not.
    QString above(const QWidget* upper, const QWidget* lower) const;

private:
    struct Connection;
    Connection* m_connection;
};

} // namespace kvq::test
