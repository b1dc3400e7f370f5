#pragma once

#include <QString>
#include <optional>

namespace kvq::builder {

// The engine's own inspector of a running preview, reached over its remote debugging port on this
// machine only. The shell keeps every page of a book in one document, so what the inspector says of
// that document (its title) is what tells the pages apart.
class PageInspector {
public:
    // A free port on 127.0.0.1 for a shell started with QTWEBENGINE_REMOTE_DEBUGGING.
    static quint16 freePort();

    explicit PageInspector(quint16 port) : m_port(port) {}

    quint16 port() const { return m_port; }
    QString address() const;

    // The title of the page the preview shows, or nothing when the inspector does not answer within
    // a second or two (the shell is starting, stopped, or shows no page).
    std::optional<QString> shownTitle() const;

private:
    quint16 m_port;
};

} // namespace kvq::builder
