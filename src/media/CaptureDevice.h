#pragma once

#include <QObject>
#include <QSet>

namespace brivo::media {

/// What cameras and microphones share: capture runs while any user holds the device and it is
/// still there; a user that is destroyed lets go by itself.
class CaptureDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isAvailable() const { return m_available; }
    void acquire(QObject* user);
    void release(QObject* user);
    bool isCapturing() const { return !m_users.isEmpty() && m_available; }
    /// The device went away: capture stops for good.
    void markUnavailable();

signals:
    void unavailable();

protected:
    /// Starts or stops capture to match isCapturing().
    virtual void restart() = 0;
    /// For destructors: users outliving the device must not call back into a half-destroyed one.
    void forgetUsers();

    bool m_running = false;
    bool m_available = true;

private:
    QSet<QObject*> m_users;
};

} // namespace brivo::media
