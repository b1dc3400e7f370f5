#include "core/platform/ProcessLauncher.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvq::platform {

namespace {

// Everything above standard error is closed in the new program: a book that restarts itself must not
// hand its web engine's sockets and pipes on, or the old run's helper processes live as long as the
// new run does.
void closeFilesFrom(int first)
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, unsigned(first), ~0U, 0U) == 0)
        return;
#endif
    const long highest = ::sysconf(_SC_OPEN_MAX);
    for (long fd = first; fd < (highest > 0 ? highest : 65536); ++fd)
        ::close(int(fd));
}

} // namespace

bool startProgram(const QString& executable)
{
    const QByteArray path = QFile::encodeName(executable);
    if (path.isEmpty() || ::access(path.constData(), X_OK) != 0)
        return false;
    // The middle child only starts the program and ends, so the program is nobody's child here and
    // no zombie is left; a pipe with close-on-exec tells whether exec succeeded.
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(status[0]);
        ::close(status[1]);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        const pid_t program = ::fork();
        if (program == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            // The status pipe moves to the first place above standard error, out of the closing's way;
            // it closes itself when exec succeeds.
            const int report = status[1] == 3 ? 3 : ::dup3(status[1], 3, O_CLOEXEC);
            closeFilesFrom(report == 3 ? 4 : 3);
            char* const argv[] = {const_cast<char*>(path.constData()), nullptr};
            ::execve(path.constData(), argv, environ);
            const char failed = 1;
            if (report == 3)
                (void)!::write(report, &failed, 1);
            ::_exit(127);
        }
        ::_exit(program < 0 ? 1 : 0);
    }
    ::close(status[1]);
    int middleStatus = 0;
    while (::waitpid(middle, &middleStatus, 0) < 0 && errno == EINTR) {
    }
    char failed = 0;
    ssize_t got;
    while ((got = ::read(status[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    ::close(status[0]);
    return WIFEXITED(middleStatus) && WEXITSTATUS(middleStatus) == 0 && got == 0;
}

} // namespace kvq::platform
