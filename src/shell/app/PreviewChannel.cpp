/*
 * Client end of the preview channel: the constructor checks the socket path with privateSocket and
 * connects, marking the channel open, only when the checks pass. readLines gathers the bytes that
 * arrive, cuts them into newline-ended lines, turns the two known words into signals and logs any
 * other line. tellPlace writes one line back in answer to "where".
 */
#include "shell/app/PreviewChannel.h"

#include "core/platform/LogCategories.h"

#include <QFileInfo>
#include <unistd.h>

namespace kvq {

namespace {

// The socket and its folder are this user's alone: no one else can have made it or reach it.
bool privateSocket(const QString& path, QString* why)
{
    const QFileInfo socket(path);
    const QFileInfo folder(socket.absolutePath());
    // A relative path, or one where nothing exists, is refused before any ownership is checked.
    if (!socket.isAbsolute() || !socket.exists()) {
        *why = QStringLiteral("no socket there");
        return false;
    }
    // Both the socket and the folder holding it must belong to the real user id of this process.
    if (socket.ownerId() != ::getuid() || folder.ownerId() != ::getuid()) {
        *why = QStringLiteral("the socket or its folder belongs to another user");
        return false;
    }
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Only the folder's mode is checked: 0700 passes, while 0750 is refused for its group read and
    // execute bits.
    if (folder.permissions() & others) {
        *why = QStringLiteral("its folder is open to other users");
        return false;
    }
    return true;
}

} // namespace

PreviewChannel::PreviewChannel(const QString& socketPath, QObject* parent) : QObject(parent)
{
    QString why;
    // A refused socket is never connected and m_open stays false.
    if (!privateSocket(socketPath, &why)) {
        qCWarning(logging::start).noquote() << "preview channel" << socketPath << "not used:" << why;
        return;
    }
    connect(&m_socket, &QLocalSocket::readyRead, this, &PreviewChannel::readLines);
    m_socket.connectToServer(socketPath, QIODevice::ReadWrite);
    m_open = true;
}

void PreviewChannel::tellPlace(const QString& pageName, QPoint place)
{
    // For example, page "index.htm" scrolled to (0, 120) sends "at index.htm 0 120"; flush pushes
    // it out at once.
    m_socket.write(QStringLiteral("at %1 %2 %3\n").arg(pageName).arg(place.x()).arg(place.y()).toUtf8());
    m_socket.flush();
}

void PreviewChannel::readLines()
{
    m_pending += m_socket.readAll();
    // A line longer than any word the preview says is no word of the preview's.
    if (m_pending.size() > 64 && !m_pending.contains('\n')) {
        m_pending.clear();
        return;
    }
    // Each pass takes one complete line and removes it along with its newline; an unterminated
    // tail stays in m_pending for the next read.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.first(end).trimmed();
        m_pending.remove(0, end + 1);
        if (line == "reload")
            emit reloadRequested();
        else if (line == "where")
            emit placeRequested();
        else
            qCWarning(logging::start).noquote()
                << "preview channel: ignored" << QString::fromLatin1(line.left(64));
    }
}

} // namespace kvq
