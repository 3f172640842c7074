#pragma once

#include "media/Camera.h"
#include "media/Microphone.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <functional>

namespace brivo {

class ChatClient;
class CommandConnection;
class OutgoingStream;
class ServerEvent;

/// One stream the local user publishes: the room's public stream ("brivo-" + near id) or a private
/// one to a voice partner ("brivo-" + near id + "-" + partner id). Every connection gives it a new
/// near id and a new underlying stream; the devices it sends are remembered across connections.
class SendMediaNetStream : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString nearId READ nearId NOTIFY nearIdChanged)
public:
    using Callback = std::function<void()>;

    /// A public stream without partner, or a private one to `partner`.
    explicit SendMediaNetStream(const QSharedPointer<ChatClient>& partner = {}, QObject* parent = nullptr);
    ~SendMediaNetStream() override;

    bool isPublic() const { return m_public; }
    QSharedPointer<ChatClient> partner() const { return m_partner; }
    QString nearId() const { return m_nearId; }
    QString prevNearId() const { return m_prevNearId; }
    QString streamName() const;
    bool isPublishingLaunched() const { return m_launched; }
    bool hasWaitingCallback() const { return bool(m_callback); }
    media::Camera* activeCamera() const { return m_camera; }
    media::Microphone* activeMicrophone() const { return m_microphone; }
    OutgoingStream* netStream() const { return m_stream; }

    /// A new near id and underlying stream on the connection; publishes again when sending something.
    void setUp(CommandConnection* connection);
    void publish(Callback callback = {});
    void sendMicrophone(media::Microphone* microphone);
    void sendCamera(media::Camera* camera);
    void close();

signals:
    void publishingStart();
    void nearIdChanged();

private:
    void onStatus(const QString& code);
    void onCameraChanged();
    void onMicrophoneChanged();
    void onBannedAudio(ServerEvent& e);

    bool m_public;
    QSharedPointer<ChatClient> m_partner;
    QString m_nearId, m_prevNearId;
    bool m_launched = false;
    Callback m_callback;
    QPointer<media::Camera> m_camera;
    QPointer<media::Microphone> m_microphone;
    OutgoingStream* m_stream = nullptr;
};

} // namespace brivo
