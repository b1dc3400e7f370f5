#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>

namespace kvq::test {

// The web for a book's links to it, on the loopback address: every request is answered with one
// small HTML page, and what each request asked for is kept. Listening fails the calling test
// when no port is free.
class LoopbackWebServer : public QObject {
public:
    // The body of the page served for a requested path.
    using Page = std::function<QByteArray(const QByteArray& path)>;

    explicit LoopbackWebServer(Page page);

    // "http://127.0.0.1:PORT", without a slash at the end.
    QString base() const;

    // The paths asked for, in the order the requests came.
    QStringList requested;
    // Connections made, whether or not a request came on them (a page may only open one ahead).
    int connections = 0;
    // The language each request asked for (its Accept-Language), in the same order.
    QStringList languages;

private:
    void accept();

    Page m_page;
    QTcpServer m_server;
};

} // namespace kvq::test
