#include "server/MemoryReturn.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brivo::server {

namespace {
// The transport frees a closed connection's socket on a later turn of the event loop.
constexpr int kAfterCloseMs = 1000;
// Below this the walk through the heap costs more than it gives back.
constexpr qint64 kWorthTrimming = 1024 * 1024;
constexpr int kArenas = 2;
// Blocks from this size on are mapped on their own.
constexpr int kMapFrom = 128 * 1024;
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

void MemoryReturn::configureAllocator() {
#if defined(__GLIBC__)
    for (const char* tuned : {"MALLOC_ARENA_MAX", "MALLOC_MMAP_THRESHOLD_", "GLIBC_TUNABLES"})
        if (!qEnvironmentVariableIsEmpty(tuned))
            return;
    mallopt(M_ARENA_MAX, kArenas);
    // A fixed threshold also stops glibc from raising it after the first large free, which
    // would put every later batch on the heap.
    mallopt(M_MMAP_THRESHOLD, kMapFrom);
    mallopt(M_TRIM_THRESHOLD, kMapFrom);
#endif
}

} // namespace brivo::server
