/*
 * Keeps the lists of capture devices and turns a position in them into a Camera or Microphone.
 * refresh() rebuilds the lists from Qt or from a lister set by the caller; it runs at
 * construction, on hot-plug signals and when a lister is set. The synthetic device is not stored:
 * its position is the one just past the last system entry, and the names, the default indexes and
 * the create calls all depend on that. Hardware devices made here are also remembered by id, so
 * that a later refresh can tell them when their hardware is gone.
 */
#include "media/MediaDevices.h"

#include "media/Camera.h"
#include "media/MediaLog.h"
#include "media/Microphone.h"
#include "media/MicrophoneProcessing.h"
#include "media/QtCaptureSources.h"
#include "media/SyntheticSources.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <memory>

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>

namespace brivo::media {

namespace {

// Qt's audio backend complains on its default channel when the machine has no sound server; a machine
// without devices is normal here (the synthetic ones remain), so that line goes to our own log.
QtMessageHandler g_previousHandler = nullptr;

void quietBackendMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("PulseAudioService:"))) {
        qCInfo(lcMicrophone).noquote() << "no sound server:" << text;
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

/// While it lives, the backend's no-device complaints are logged as information.
class QuietBackend {
public:
    // The handler is process-wide and there is one slot for the previous one, so two of these must
    // not be alive at once: the second would save quietBackendMessages as its own predecessor, and
    // a forwarded line would call itself without end.
    QuietBackend() { g_previousHandler = qInstallMessageHandler(quietBackendMessages); }
    ~QuietBackend() { qInstallMessageHandler(g_previousHandler); }
};

} // namespace

MediaDevices::MediaDevices(bool systemDevices, QObject* parent)
    : QObject(parent)
    , m_system(systemDevices) {
    if (m_system) {
        QuietBackend quiet;
        // The change signals need a living QMediaDevices object, though refresh() reads the lists
        // through static functions.
        auto* watcher = new QMediaDevices; // owned by m_watcher
        m_watcher.reset(watcher);
        connect(watcher, &QMediaDevices::videoInputsChanged, this, &MediaDevices::refresh);
        connect(watcher, &QMediaDevices::audioInputsChanged, this, &MediaDevices::refresh);
    }
    refresh();
}

MediaDevices::~MediaDevices() = default;

MediaDevices* MediaDevices::instance() {
    // Qt Multimedia's devices belong to the application's thread; a thread of its own (a headless
    // session of the load bot) gets a list of its own with the synthetic devices only, since
    // sharing one object, or the system's lists, across threads hangs the audio backend.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // The application owns the object as its parent. The QPointer turns null when the
        // application deletes it, so a later application in the same process gets a new one.
        static QPointer<MediaDevices> devices;
        if (!devices)
            devices = new MediaDevices(qEnvironmentVariableIntValue("BRIVO_NO_CAPTURE_DEVICES") != 1, app);
        return devices;
    }
    // Freed when its thread ends. This branch also serves callers when no application object
    // exists.
    static thread_local std::unique_ptr<MediaDevices> own;
    if (!own)
        own = std::make_unique<MediaDevices>(false);
    return own.get();
}

void MediaDevices::setSystemLister(std::function<SystemLists()> lister) {
    // An empty function brings Qt's lists back if system devices are on.
    m_lister = std::move(lister);
    refresh();
}

void MediaDevices::refresh() {
    QList<Entry> cameras, microphones;
    int defaultCamera = -1, defaultMicrophone = -1;
    // A lister wins over Qt and is used even when system devices are off.
    if (m_lister) {
        const SystemLists lists = m_lister();
        cameras = lists.cameras;
        microphones = lists.microphones;
        defaultCamera = lists.defaultCamera;
        defaultMicrophone = lists.defaultMicrophone;
    }
    if (m_system && !m_lister) {
        QuietBackend quiet;
        const QCameraDevice camera = QMediaDevices::defaultVideoInput();
        for (const QCameraDevice& d : QMediaDevices::videoInputs()) {
            // The size before the append is the position this entry is about to get.
            if (d.id() == camera.id())
                defaultCamera = int(cameras.size());
            cameras.append({d.description(), d.id()});
        }
        const QAudioDevice mic = QMediaDevices::defaultAudioInput();
        for (const QAudioDevice& d : QMediaDevices::audioInputs()) {
            if (d.id() == mic.id())
                defaultMicrophone = int(microphones.size());
            microphones.append({d.description(), d.id()});
        }
    }
    auto ids = [](const QList<Entry>& list) {
        QList<QByteArray> out;
        for (const Entry& e : list)
            out.append(e.id);
        return out;
    };
    // Compared before the members are overwritten. Only ids and their order count, so a changed
    // name or default alone is stored but emits no signal.
    const bool camerasMoved = ids(cameras) != ids(m_cameras);
    const bool microphonesMoved = ids(microphones) != ids(m_microphones);
    m_cameras = cameras;
    m_microphones = microphones;
    // If there are cameras but none is known as the default, the first one is taken. With no
    // cameras, -1 stays and defaultCameraIndex() turns it into the test pattern's position, 0.
    m_defaultCamera = defaultCamera < 0 && !cameras.isEmpty() ? 0 : defaultCamera;
    m_defaultMicrophone = defaultMicrophone < 0 && !microphones.isEmpty() ? 0 : defaultMicrophone;
    // Devices in use whose hardware left.
    auto lost = [](QList<QPair<QObject*, QByteArray>>& live, const QList<QByteArray>& present, auto mark) {
        for (auto it = live.begin(); it != live.end();) {
            if (!present.contains(it->second)) {
                // The device leaves the live list once it is told, so it hears of the loss once,
                // and the same id coming back later does not revive it.
                mark(it->first);
                it = live.erase(it);
            } else {
                ++it;
            }
        }
    };
    lost(m_liveCameras, ids(cameras), [](QObject* o) {
        qCInfo(lcCamera) << "camera gone:" << static_cast<Camera*>(o)->name();
        static_cast<Camera*>(o)->markUnavailable();
    });
    lost(m_liveMicrophones, ids(microphones), [](QObject* o) {
        qCInfo(lcMicrophone) << "microphone gone:" << static_cast<Microphone*>(o)->name();
        static_cast<Microphone*>(o)->markUnavailable();
    });
    // The signals go out last, so a slot that reads the names or creates a device already sees the
    // new lists.
    if (camerasMoved)
        emit camerasChanged();
    if (microphonesMoved)
        emit microphonesChanged();
}

QStringList MediaDevices::cameraNames() const {
    QStringList names;
    for (const Entry& e : m_cameras)
        names.append(e.name);
    names.append(kTestPattern);
    return names;
}

QStringList MediaDevices::microphoneNames() const {
    QStringList names;
    for (const Entry& e : m_microphones)
        names.append(e.name);
    names.append(kTestTone);
    return names;
}

int MediaDevices::defaultCameraIndex() const {
    // With two system cameras at 0 and 1, the test pattern is at 2.
    return m_defaultCamera >= 0 ? m_defaultCamera : int(m_cameras.size());
}

int MediaDevices::defaultMicrophoneIndex() const {
    return m_defaultMicrophone >= 0 ? m_defaultMicrophone : int(m_microphones.size());
}

void MediaDevices::watch(QObject* device, const QByteArray& id, bool camera) {
    auto& live = camera ? m_liveCameras : m_liveMicrophones;
    live.append({device, id});
    // By the time destroyed is emitted only the QObject part of the device is left, so the pointer
    // is compared and never used. Having this as the context ends the connection if the list goes
    // first.
    connect(device, &QObject::destroyed, this, [this, device, camera] {
        auto& list = camera ? m_liveCameras : m_liveMicrophones;
        list.removeIf([device](const auto& p) { return p.first == device; });
    });
}

std::unique_ptr<Camera> MediaDevices::createCamera(int index, QObject* parent) {
    // An index equal to the size is let through because it means the test pattern. With two
    // cameras, 2 is the pattern, while -1 and 3 give the default.
    if (index < 0 || index > m_cameras.size())
        index = defaultCameraIndex();
    if (index == m_cameras.size())
        return std::make_unique<Camera>(index, kTestPattern, QByteArray(),
                                        std::make_unique<TestPatternSource>(), parent);
    const Entry& e = m_cameras.at(index);
    auto camera = std::make_unique<Camera>(index, e.name, e.id, createQtCameraSource(e.id), parent);
    // Only hardware is watched; the test pattern returned above has no id that a refresh could
    // miss.
    watch(camera.get(), e.id, true);
    return camera;
}

std::unique_ptr<Microphone> MediaDevices::createMicrophone(int index, QObject* parent) {
    if (index < 0 || index > m_microphones.size())
        index = defaultMicrophoneIndex();
    if (index == m_microphones.size()) {
        auto tone = std::make_unique<Microphone>(index, kTestTone, QByteArray(),
                                                 std::make_unique<TestToneSource>(), parent);
        tone->processing()->setTestSignal(true);
        return tone;
    }
    const Entry& e = m_microphones.at(index);
    auto mic = std::make_unique<Microphone>(index, e.name, e.id, createQtMicrophoneSource(e.id), parent);
    // The flag must match the device's type, since refresh() casts the entries of each live list
    // back to Camera or Microphone without a check.
    watch(mic.get(), e.id, false);
    return mic;
}

} // namespace brivo::media
