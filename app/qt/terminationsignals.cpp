/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal and an application exit. The handler writes
 * the signal's number into one end of a socket pair, and a QSocketNotifier on the other end runs
 * readSignal on the UI thread.
 */
#include "terminationsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// [0] written by the handler, [1] read on the UI thread.
int g_pair[2] = {-1, -1};

void onSignal(int signal)
{
    // The write may change errno in the middle of the interrupted code, so the handler puts it
    // back.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &number, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking, so a full socket never stalls the handler and readSignal's loop ends once the
    // socket is drained. If the pair fails, no handler is installed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pair) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The handlers are removed before the descriptors close, so none writes to a closed
    // descriptor.
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    for (int& fd : g_pair) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    while (::read(g_pair[1], &number, 1) == 1) {
        // Only the first signal acts; later ones are read and dropped.
        if (m_received != 0)
            continue;
        m_received = number;
        emit terminationRequested(number);
        // SIGTERM (15) exits with status 143.
        QCoreApplication::exit(128 + number);
    }
}
