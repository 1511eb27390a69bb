/*
 * Turns SIGTERM and SIGINT into a Qt signal through a socket pair, since a signal handler must not
 * run Qt code. The handler writes the signal number as one byte; the notifier on the other end
 * wakes the event loop, and readSignal() takes the byte and emits. deliverPending() calls
 * readSignal() directly, without the loop.
 */
#include "platform/signals/etterminationnotifier.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the signal handler, [1] read by the notifier.
int s_socket[2] = {-1, -1};

const int s_signals[] = {SIGTERM, SIGINT};

ETTerminationNotifier *s_terminationNotifier = nullptr;

void onSignal(int signalNumber)
{
    const char byte = char(signalNumber);
    // Only async-signal-safe calls here; a full socket just means a request is pending.
    [[maybe_unused]] const ssize_t written = ::write(s_socket[0], &byte, 1);
}

} // namespace

ETTerminationNotifier::ETTerminationNotifier(QObject *parent)
    : QObject(parent)
{
    // An open pair means that another object lives; this one then stays inactive, and its
    // destructor leaves the pair alone.
    if (s_socket[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_socket) != 0) {
        qWarning("cannot route termination signals; they end the program at once");
        return;
    }
    m_notifier = new QSocketNotifier(s_socket[1], QSocketNotifier::Read, this);
    s_terminationNotifier = this;
    connect(m_notifier, &QSocketNotifier::activated, this, &ETTerminationNotifier::readSignal);

    // The handler is installed last, when the socket it writes to is ready.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : s_signals)
        ::sigaction(signalNumber, &action, nullptr);
}

ETTerminationNotifier::~ETTerminationNotifier()
{
    if (!m_notifier)
        return;
    s_terminationNotifier = nullptr;
    // Default handling returns before the sockets close, so the handler is no longer installed
    // when its descriptor goes.
    for (int signalNumber : s_signals)
        ::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(s_socket[0]);
    ::close(s_socket[1]);
    s_socket[0] = s_socket[1] = -1;
}

void ETTerminationNotifier::readSignal()
{
    char byte = 0;
    // The socket does not block: with nothing waiting, no signal is emitted.
    if (::read(s_socket[1], &byte, 1) != 1)
        return;
    emit terminationRequested(int(byte));
}

void ETTerminationNotifier::deliverPending()
{
    if (s_terminationNotifier)
        s_terminationNotifier->readSignal();
}

bool ETTerminationNotifier::pendingForTests()
{
    if (!s_terminationNotifier)
        return false;
    pollfd pending = {s_socket[1], POLLIN, 0};
    return ::poll(&pending, 1, 0) == 1 && (pending.revents & POLLIN);
}
