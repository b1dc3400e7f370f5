#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvq::test {

// A disk of its own for a piece of a test: a memory file system of `kilobytes` mounted on `folder`,
// which fills up and can be made read-only as a real disk does, without root. The piece runs in a
// child process that has the mount in a private mount namespace (inside a user namespace of its
// own), so nothing else sees it; what the piece returns comes back. nullopt when this machine lets
// no process make such a disk (user namespaces switched off): the caller skips.
inline std::optional<QByteArray> onSmallDisk(const QString& folder, int kilobytes,
                                             const std::function<QByteArray()>& piece)
{
    constexpr int Unavailable = 77;
    const QByteArray mountPoint = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return std::nullopt;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const auto writeFile = [](const char* path, const QByteArray& text) {
            QFile file(QString::fromLatin1(path));
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeFile("/proc/self/setgroups", "deny") ||
            !writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1") ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("kvq-small-disk", mountPoint.constData(), "tmpfs", 0, options.constData()) != 0)
            ::_exit(Unavailable);
        const QByteArray result = piece();
        qsizetype sent = 0;
        while (sent < result.size()) {
            const ssize_t n = ::write(channel[1], result.constData() + sent, size_t(result.size() - sent));
            if (n < 0 && errno != EINTR)
                ::_exit(1);
            sent += n > 0 ? n : 0;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return std::nullopt;
    }
    QByteArray result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            result.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == Unavailable)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QByteArray("the piece on the small disk ended abnormally");
    return result;
}

// Inside onSmallDisk's piece: the disk from now on refuses every write, as a disk mounted read-only.
inline bool remountReadOnly(const QString& folder)
{
    return ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                   nullptr) == 0;
}

} // namespace kvq::test
