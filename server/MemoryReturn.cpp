#include "server/MemoryReturn.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brivo::server {

namespace {
// The transport frees a closed connection's socket on a later turn of the event loop.
constexpr int kAfterCloseMs = 1000;
// Below this the walk through the heap costs more than it gives back.
constexpr qint64 kWorthTrimming = 1024 * 1024;
} // namespace

MemoryReturn::MemoryReturn(QObject* parent)
    : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kAfterCloseMs);
    connect(&m_timer, &QTimer::timeout, this, &MemoryReturn::trim);
}

void MemoryReturn::connectionClosed() {
    if (!m_timer.isActive())
        m_timer.start();
}

qint64 MemoryReturn::freeHeapBytes() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.fordblks);
#else
    return 0;
#endif
}

void MemoryReturn::trim() {
#if defined(__GLIBC__)
    if (freeHeapBytes() >= kWorthTrimming)
        malloc_trim(0);
#endif
}

} // namespace brivo::server
