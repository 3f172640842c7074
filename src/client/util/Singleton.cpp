#include "util/Singleton.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace brivo {

namespace {
std::vector<Singletons::Reset>& alive() {
    thread_local std::vector<Singletons::Reset> list;
    return list;
}
thread_local bool t_clientThread = false;
} // namespace

void Singletons::registerClientThread() {
    t_clientThread = true;
}

void Singletons::checkClientThread(const char* type) {
#ifdef QT_NO_DEBUG
    Q_UNUSED(type);
#else
    if (t_clientThread)
        return;
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return;
    qFatal("%s made on thread %p, which runs no client (not the main thread, not a registered client "
           "thread)",
           type, static_cast<void*>(QThread::currentThread()));
#endif
}

void Singletons::resetAll() {
    // A destructor may touch another singleton and so make it again: go until none is left,
    // but never loop on an instance that keeps coming back.
    for (int rounds = 0; rounds < 4 && !alive().empty(); ++rounds) {
        const std::vector<Reset> snapshot = alive();
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
            (*it)();
    }
}

void Singletons::added(Reset reset) {
    alive().push_back(reset);
}

void Singletons::removed(Reset reset) {
    auto& list = alive();
    list.erase(std::remove(list.begin(), list.end(), reset), list.end());
}

} // namespace brivo
