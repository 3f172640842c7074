#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace brivo::media {

class Camera;
class Microphone;

/// The cameras and microphones to choose from: the system's (Qt Multimedia) and, always last, the
/// synthetic "Test pattern" and "Test tone". Follows hot-plugging: lists change, and a camera or
/// microphone made here whose device went away is told so.
class MediaDevices : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList cameraNames READ cameraNames NOTIFY camerasChanged)
    Q_PROPERTY(QStringList microphoneNames READ microphoneNames NOTIFY microphonesChanged)
public:
    static inline const QString kTestPattern = QStringLiteral("Test pattern");
    static inline const QString kTestTone = QStringLiteral("Test tone");

    /// With system devices off (tests, tools) only the synthetic ones are listed.
    explicit MediaDevices(bool systemDevices = true, QObject* parent = nullptr);
    ~MediaDevices() override;
    /// The application's lists (BRIVO_NO_CAPTURE_DEVICES=1 leaves only the synthetic devices);
    /// on another thread, that thread's own list of the synthetic devices.
    static MediaDevices* instance();

    QStringList cameraNames() const;
    QStringList microphoneNames() const;
    /// The system's default device, or the synthetic one when the system has none.
    int defaultCameraIndex() const;
    int defaultMicrophoneIndex() const;

    /// A device by its position in the list; a position that is not (or no longer) there gives the default.
    std::unique_ptr<Camera> createCamera(int index, QObject* parent = nullptr);
    std::unique_ptr<Microphone> createMicrophone(int index, QObject* parent = nullptr);

    /// Rereads the system's lists (what the hot-plug signals trigger).
    void refresh();

    struct Entry {
        QString name;
        QByteArray id; ///< empty for the synthetic device
    };
    struct SystemLists {
        QList<Entry> cameras, microphones;
        int defaultCamera = -1, defaultMicrophone = -1;
    };
    /// Where the system's lists come from instead of Qt Multimedia (tests); refreshes at once.
    void setSystemLister(std::function<SystemLists()> lister);

signals:
    void camerasChanged();
    void microphonesChanged();

private:
    void watch(QObject* device, const QByteArray& id, bool camera);

    bool m_system;
    QList<Entry> m_cameras, m_microphones; // system devices only
    int m_defaultCamera = -1, m_defaultMicrophone = -1;
    QList<QPair<QObject*, QByteArray>> m_liveCameras, m_liveMicrophones;
    std::unique_ptr<QObject> m_watcher;
    std::function<SystemLists()> m_lister;
};

} // namespace brivo::media
