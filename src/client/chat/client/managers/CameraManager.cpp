/*
 * Owns the one camera object and links it to the public stream and the server. camera() creates it
 * on demand and setCamera() replaces it; both go through adopt(), which retires the old object,
 * configures the new one and watches for its loss. Turning the webcam on or off sets the local
 * user's flag first, then changes the stream, then makes the server call.
 */
#include "chat/client/managers/CameraManager.h"

#include "ClientLog.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "media/Camera.h"
#include "media/MediaDevices.h"
#include "mediastream/managers/MediaStreamManager.h"
#include "util/VariantUtil.h"

namespace brivo {

CameraManager::~CameraManager() = default;

int CameraManager::bandwidthOption() {
    const Options* o = Options::getInstance();
    // Since 0 stands for automatic, a negative option value ends up as automatic too.
    return o->optionIsOne(QStringLiteral("video_auto_bandwidth"))
               ? 0
               : qMax(0, o->optionInt(QStringLiteral("video_bandwidth")));
}

int CameraManager::qualityOption() {
    const Options* o = Options::getInstance();
    // The option is held to 0..100: 150 becomes 100, and -5 becomes 0, which again means
    // automatic.
    return o->optionIsOne(QStringLiteral("video_auto_quality"))
               ? 0
               : qBound(0, o->optionInt(QStringLiteral("video_quality")), 100);
}

void CameraManager::configure(media::Camera* camera) {
    if (!camera)
        return;
    camera->setMode(320, 240, 30);
    camera->setQuality(bandwidthOption(), qualityOption());
}

media::Camera* CameraManager::camera() {
    if (!m_camera) {
        // A stored index that no longer exists falls back to the default camera.
        int index = -1;
        // Without a store or a camIndex entry, index stays -1, which asks for the default camera.
        if (auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT);
            store && store->contains(QStringLiteral("camIndex")))
            index = VariantUtil::toInt(store->value(QStringLiteral("camIndex")), -1);
        adopt(media::MediaDevices::instance()->createCamera(index));
    }
    // Can be null, so callers must check; the next call then tries again to create a camera.
    return m_camera.get();
}

void CameraManager::setCamera(int index) {
    adopt(media::MediaDevices::instance()->createCamera(index));
    // Comes after adopt(), so listeners already find the new camera in m_camera.
    emit cameraChanged();
}

void CameraManager::adopt(std::unique_ptr<media::Camera> camera) {
    // The streams let go of the old camera when they hear cameraChanged; until then it stays alive.
    if (m_camera)
        m_camera.release()->deleteLater();
    // The old pointer was released above, so this assignment destroys nothing; deleteLater frees
    // the old object once control is back in the event loop.
    m_camera = std::move(camera);
    if (!m_camera)
        return;
    configure(m_camera.get());
    connect(m_camera.get(), &media::Camera::unavailable, this, [this] {
        const QString name = m_camera ? m_camera->name() : QString();
        qCInfo(lcCameraManager) << "camera gone:" << name;
        emit cameraLost(QStringLiteral("The camera \"%1\" is no longer available.").arg(name));
    });
}

void CameraManager::turnOnCamera() {
    if (const auto local = ChatClient::getLocalChatClient())
        local->setVideo(true);
    MediaStreamManager::getInstance()->sendPublicCamera(camera());
    ChatClientRed5Service().turnOnWebcam();
}

void CameraManager::turnOffCamera(ResultCallback callback) {
    if (const auto local = ChatClient::getLocalChatClient())
        local->setVideo(false);
    // Only the stream is given null; m_camera stays, so turning the webcam on again reuses the
    // same object.
    MediaStreamManager::getInstance()->sendPublicCamera(nullptr);
    ChatClientRed5Service(this, std::move(callback)).turnOffWebcam();
}

void CameraManager::requestPreviewMode(int width, int height, int fps) {
    qCDebug(lcCameraManager) << "preview asks for" << width << "x" << height << "at" << fps
                             << "fps; the stream keeps 320 x 240 at 30";
}

} // namespace brivo
