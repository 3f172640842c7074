#pragma once

#include <QObject>
#include <QTimer>

namespace brivo::server {

/// Gives the heap's free memory back to the system a moment after connections close: the queue
/// of a dropped client is freed in pieces that the allocator would otherwise keep for good.
class MemoryReturn : public QObject {
    Q_OBJECT
public:
    explicit MemoryReturn(QObject* parent = nullptr);

    /// A connection closed: trims once its buffers are gone (closes in a burst trim once).
    void connectionClosed();
    /// Bytes the allocator holds free (0 where it cannot tell).
    static qint64 freeHeapBytes();
    /// Returns the free memory to the system when there is enough of it to matter.
    static void trim();
    /// Sets the allocator up for a server whose connections come and go in crowds: two heaps
    /// instead of one per thread (each keeps its own free memory), and large blocks (a turn's
    /// outgoing batch, a burst's output) mapped and unmapped on their own rather than left as holes
    /// among small long-lived ones. Before any thread starts; when the environment tunes the
    /// allocator (MALLOC_ARENA_MAX, MALLOC_MMAP_THRESHOLD_, GLIBC_TUNABLES), that wins.
    static void configureAllocator();

private:
    QTimer m_timer;
};

} // namespace brivo::server
