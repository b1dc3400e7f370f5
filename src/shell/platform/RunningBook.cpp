#include "shell/platform/RunningBook.h"

#include "core/platform/LogCategories.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace kvq::platform {

RunningBook::RunningBook(const QString& dataFolder, const QString& editionId, QObject* parent)
    : QObject(parent)
{
    if (editionId.isEmpty() || dataFolder.isEmpty() || !QDir().mkpath(dataFolder))
        return;
    const QString base = dataFolder + u'/' + editionId;
    m_lock = FileLock::tryLock(base + QStringLiteral(".run"), FileLock::Kind::Exclusive,
                               FileLock::Open::CreateIfMissing);
    if (m_lock.isLocked()) {
        listen(base + QStringLiteral(".socket"));
        return;
    }
    // Held: by a copy that runs, or one that is starting and about to listen.
    m_first = !askRunningCopy(base + QStringLiteral(".socket"));
}

RunningBook::~RunningBook() = default;

bool RunningBook::askRunningCopy(const QString& socketPath)
{
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write("forward\n");
            const bool told = socket.waitForBytesWritten(int(deadline.remainingTime()));
            socket.disconnectFromServer();
            if (told)
                return true;
        }
        // Nobody listens yet: the copy that holds the lock is still starting.
        QThread::msleep(50);
    }
    qCWarning(logging::start).noquote()
        << "the running copy of the book did not answer: this one runs as well";
    return false;
}

void RunningBook::listen(const QString& socketPath)
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that was killed is ours to take: the lock says no copy runs.
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath)) {
        qCWarning(logging::start).noquote()
            << "a second start of the book cannot find this one:" << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit anotherStartAsked();
        }
    });
}

} // namespace kvq::platform
