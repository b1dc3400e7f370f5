/*
 * Serves a test page over HTTP on the loopback address at whatever port the system gives. Each
 * accepted connection gets a readyRead handler that records the requested path and any
 * Accept-Language value. The handler then answers with the body from m_page as one HTTP/1.0
 * response and closes; the socket deletes itself once disconnected.
 */
#include "support/LoopbackWebServer.h"

#include <QTcpSocket>
#include <QTest>

namespace kvq::test {

LoopbackWebServer::LoopbackWebServer(Page page) : m_page(std::move(page))
{
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackWebServer::accept);
}

QString LoopbackWebServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LoopbackWebServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++connections;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->readAll();
            // The path is the second word of the request line: "GET /a HTTP/1.1" gives "/a", or
            // empty when the line has no second word.
            const QByteArray path = request.split(' ').value(1);
            requested << QString::fromUtf8(path);
            for (const QByteArray& line : request.split('\n')) {
                if (line.toLower().startsWith("accept-language:"))
                    languages << QString::fromLatin1(line.mid(16).trimmed());
            }
            const QByteArray body = m_page(path);
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        // The socket is its own context, so it is deleted once the server's close completes.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

} // namespace kvq::test
