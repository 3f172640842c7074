#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

namespace brivo::media {

class CaptureSource;

/// What cameras and microphones share: a device (or a synthetic source) whose source lives on the
/// device's own capture thread, capturing while any user holds the device and it is still there;
/// a user that is destroyed lets go by itself. Lives on the GUI thread.
class CaptureDevice : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int index READ index CONSTANT)
public:
    /// kind names the capture thread ("camera NAME"); log is where the source's failures go.
    /// Without a source the device is unavailable from the start.
    CaptureDevice(const char* kind, int index, QString name, QByteArray deviceId,
                  std::unique_ptr<CaptureSource> source, const QLoggingCategory& (*log)(),
                  QObject* parent = nullptr);
    ~CaptureDevice() override;

    int index() const { return m_index; }
    QString name() const { return m_name; }
    QByteArray deviceId() const { return m_deviceId; }

    bool isAvailable() const { return m_available; }
    void acquire(QObject* user);
    void release(QObject* user);
    bool isCapturing() const { return !m_users.isEmpty() && m_available; }
    /// The device went away: capture stops for good.
    void markUnavailable();

signals:
    void unavailable();
    void failed(const QString& reason);

protected:
    /// How the source starts with the device's settings as they are now: bound on this thread, run
    /// on the capture thread.
    virtual std::function<void(CaptureSource*)> starter() const = 0;
    /// Capture has stopped (after the source was told to).
    virtual void captureStopped() {}

    /// Starts, restarts or stops capture to match isCapturing() and the settings.
    void restart();
    bool isRunning() const { return m_running; }
    CaptureSource* source() const { return m_source.get(); }
    /// Stops and frees the source on its thread and ends the thread; users outliving the device
    /// must not call back into a half-destroyed one. Derived destructors call it first, while
    /// what the source's signals reach is still there.
    void shutDown();

private:
    int m_index;
    QString m_name;
    QByteArray m_deviceId;
    QThread m_thread;
    std::unique_ptr<CaptureSource> m_source;
    bool m_running = false;
    bool m_available = true;
    QSet<QObject*> m_users;
};

} // namespace brivo::media
