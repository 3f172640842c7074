#include "media/CaptureDevice.h"

#include "media/CaptureSources.h"
#include "support/QueuedCall.h"

namespace brivo::media {

CaptureDevice::CaptureDevice(const char* kind, int index, QString name, QByteArray deviceId,
                             std::unique_ptr<CaptureSource> source, const QLoggingCategory& (*log)(),
                             QObject* parent)
    : QObject(parent)
    , m_index(index)
    , m_name(std::move(name))
    , m_deviceId(std::move(deviceId))
    , m_source(std::move(source)) {
    m_thread.setObjectName(QLatin1String(kind) + QLatin1Char(' ') + m_name);
    if (!m_source) {
        m_available = false;
        return;
    }
    // Moved before the thread starts: the start orders the move before anything the thread does.
    m_source->moveToThread(&m_thread);
    m_thread.start();
    // Told on the capture thread and handed over by queuedCall, as a copy of its own: a queued
    // signal's argument, or text shared with the source's, would cross threads (and be freed
    // inside Qt) where ThreadSanitizer cannot see it.
    connect(
        m_source.get(), &CaptureSource::failed, m_source.get(),
        [this, log, fence = SlotFence()](const QString& why) {
            const auto held = fence.enter();
            queuedCall(this, [this, log, reason = QString(why.constData(), why.size())] {
                qCWarning(log) << m_name << "failed:" << reason;
                emit failed(reason);
            });
        },
        Qt::DirectConnection);
}

CaptureDevice::~CaptureDevice() {
    shutDown();
}

void CaptureDevice::shutDown() {
    for (QObject* user : std::as_const(m_users))
        disconnect(user, &QObject::destroyed, this, nullptr);
    m_users.clear();
    if (m_source) {
        // The source belongs to the capture thread: stop and free it there.
        CaptureSource* source = m_source.release();
        blockingCall(source, [source] {
            source->stop();
            delete source;
        });
    }
    quitAndWait(m_thread);
}

void CaptureDevice::acquire(QObject* user) {
    if (!user || m_users.contains(user))
        return;
    m_users.insert(user);
    connect(user, &QObject::destroyed, this, [this, user] { release(user); });
    restart();
}

void CaptureDevice::release(QObject* user) {
    // A second release of the same user ends here, without a restart.
    if (!m_users.remove(user))
        return;
    disconnect(user, &QObject::destroyed, this, nullptr);
    restart();
}

void CaptureDevice::markUnavailable() {
    if (!m_available)
        return;
    m_available = false;
    restart();
    emit unavailable();
}

void CaptureDevice::restart() {
    const bool want = isCapturing();
    if (!m_source || (!want && !m_running))
        return;
    CaptureSource* source = m_source.get();
    std::function<void(CaptureSource*)> start = want ? starter() : nullptr;
    queuedCall(source, [source, start = std::move(start)] {
        source->stop();
        if (start)
            start(source);
    });
    m_running = want;
    if (!want)
        captureStopped();
}

} // namespace brivo::media
