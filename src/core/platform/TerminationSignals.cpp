/*
 * Turns the ending signals into a Qt signal: the handler writes each signal's number into a socket
 * pair, a notifier on the read end wakes the event loop, and readPending emits each byte as
 * received. The ends are file-wide variables because the handler can reach nothing else.
 */
#include "core/platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvq::platform {

namespace {

constexpr int Handled[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only do what is safe inside a signal: it writes the signal's number to a socket
// the event loop watches.
int g_writeEnd = -1;
int g_readEnd = -1;

void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    (void)!::write(g_writeEnd, &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    int ends[2];
    // If the pair cannot be made, no handler is installed and m_notifier stays null, so the
    // destructor has nothing to undo.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    g_writeEnd = ends[0];
    g_readEnd = ends[1];
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : Handled)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (const int signalNumber : Handled)
        ::signal(signalNumber, SIG_DFL);
    ::close(g_writeEnd);
    ::close(g_readEnd);
    g_writeEnd = g_readEnd = -1;
}

void TerminationSignals::readPending()
{
    unsigned char number = 0;
    // Both ends are non-blocking, so this drains every queued byte and stops once the socket is
    // empty.
    while (::read(g_readEnd, &number, 1) == 1)
        emit received(number);
}

} // namespace kvq::platform
