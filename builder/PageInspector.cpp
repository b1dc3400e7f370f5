/*
 * Talks to the engine's remote debugging endpoint on the loopback address with blocking sockets.
 * freePort finds a port to start the shell with. shownTitle asks the endpoint's /json/list for its
 * targets and returns the title of the first one of type "page".
 */
#include "PageInspector.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace kvq::builder {

namespace {

constexpr int AnswerWithinMs = 2000;

} // namespace

quint16 PageInspector::freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose one. The probe closes when it goes out of scope, leaving the
    // port free for the shell; a return of 0 means no port was found.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString PageInspector::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

std::optional<QString> PageInspector::shownTitle() const
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(AnswerWithinMs))
        return std::nullopt;
    socket.write(
        QStringLiteral("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:%1\r\n\r\n").arg(m_port).toLatin1());
    // The inspector keeps the connection open: the answer ends where its Content-Length says.
    static const QRegularExpression length(QStringLiteral("\r\ncontent-length:\\s*(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QByteArray reply;
    qsizetype body = -1;
    qsizetype bodySize = -1;
    // body stays -1 until the header's blank line arrives, then holds the body's offset. Example:
    // headers ending at 120 give body 124, and with Content-Length 300, reading goes on until the
    // reply holds 424 bytes. Each wait allows AnswerWithinMs, so an answer arriving in many pieces
    // can take longer in all.
    while (body < 0 || reply.size() - body < bodySize) {
        if (!socket.waitForReadyRead(AnswerWithinMs))
            return std::nullopt;
        reply += socket.readAll();
        if (body < 0 && (body = reply.indexOf("\r\n\r\n")) >= 0) {
            const auto m = length.match(QString::fromLatin1(reply.first(body)));
            if (!m.hasMatch())
                return std::nullopt;
            body += 4;
            bodySize = m.captured(1).toLongLong();
        }
    }
    const QJsonDocument targets = QJsonDocument::fromJson(reply.sliced(body, bodySize));
    for (const QJsonValue target : targets.array()) {
        const QJsonObject page = target.toObject();
        // A reply that is not a JSON array reads as empty and yields no title.
        if (page.value(QStringLiteral("type")).toString() == u"page")
            return page.value(QStringLiteral("title")).toString();
    }
    return std::nullopt;
}

} // namespace kvq::builder
