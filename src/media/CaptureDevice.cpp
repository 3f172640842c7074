/*
 * Turns a set of users into start and stop: a change through acquire() or release(), or the loss
 * of the device, calls restart(), where the subclass matches capture to isCapturing().
 */
#include "media/CaptureDevice.h"

namespace brivo::media {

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

void CaptureDevice::forgetUsers() {
    for (QObject* user : std::as_const(m_users))
        disconnect(user, &QObject::destroyed, this, nullptr);
    m_users.clear();
}

} // namespace brivo::media
