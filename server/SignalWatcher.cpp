/*
 * Carries process signals to Qt's event loop through a non-blocking pipe: the handler writes the
 * signal number as one byte, and readPipe() turns the bytes into Qt signals. The pipe belongs to
 * the process, not to a watcher, so it stays open after one is destroyed and the next one reuses
 * it.
 */
#include "server/SignalWatcher.h"

#include "server/ServerLog.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace brivo::server {

namespace {
int g_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signalNumber) {
    const unsigned char b = static_cast<unsigned char>(signalNumber);
    // write() is async-signal-safe; a full pipe just drops the repeat.
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
}
} // namespace

SignalWatcher::SignalWatcher(QObject* parent)
    : QObject(parent) {
    if (g_pipe[0] < 0) {
        if (::pipe(g_pipe) != 0) {
            qCWarning(lcChatServer) << "cannot create the signal pipe";
            // No handler is installed yet at this point, so the signals keep their previous effect
            // and isValid() answers false.
            return;
        }
        for (int fd : g_pipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readPipe);

    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signalNumber, &sa, nullptr);
}

SignalWatcher::~SignalWatcher() {
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signalNumber, &sa, nullptr);
}

void SignalWatcher::readPipe() {
    unsigned char b = 0;
    // The loop empties the pipe, so signals that arrived together merge: SIGHUP, SIGINT and
    // SIGTERM give one reload, then one termination request carrying SIGTERM.
    int last = 0;
    bool reload = false;
    while (::read(g_pipe[0], &b, 1) == 1) {
        if (b == SIGHUP)
            reload = true;
        else
            last = b;
    }
    if (reload)
        emit reloadRequested();
    if (last)
        emit terminationRequested(last);
}

} // namespace brivo::server
