#pragma once

#include "chat/client/models/StreamControl.h"
#include "mediastream/managers/PrivateCallStreams.h"
#include "util/Singleton.h"

#include <QObject>
#include <QSharedPointer>
#include <functional>

namespace brivo::media {
class Camera;
class Microphone;
} // namespace brivo::media

namespace brivo {

class ChatClient;
class MediaRemoteStreamsManager;
class MediaSendStreamManager;
class RemoteMediaNetStream;
class SendMediaNetStream;

/// The single front for every media stream: the local user's outgoing streams and the incoming ones,
/// following the command connection up and down. Installs itself as the model's StreamControl and
/// the private call's streams.
class MediaStreamManager : public QObject,
                           public StreamControl,
                           public PrivateCallStreams,
                           public Singleton<MediaStreamManager> {
    Q_OBJECT
public:
    /// Creates the manager so that it hears the first "connected".
    void initialize() {}
    /// Closes every outgoing stream and disposes every incoming one.
    void poweroff();
    /// The session ended (whatever ended it): nothing is published or played any more and the
    /// devices are let go of, but the connection stays, so the next login publishes and plays.
    void endSession();
    void setChatClients(const QList<QSharedPointer<ChatClient>>& members);

    // StreamControl
    QString nearId() const override;
    bool isPublicRemoteStreamCreated(const QSharedPointer<ChatClient>& client) const override;
    RemoteStreamControl* getPublicRemoteMediaStream(const QSharedPointer<ChatClient>& client) override;
    RemoteStreamControl* createPrivateRemoteMediaStream(const QSharedPointer<ChatClient>& client) override;

    void deletePrivateStream(const QSharedPointer<ChatClient>& client) override;
    void sendPublicMicrophone(media::Microphone* microphone);
    void sendPublicCamera(media::Camera* camera);
    void publishPublicStream(std::function<void()> callback);
    SendMediaNetStream* createPrivateSendStream(const QSharedPointer<ChatClient>& partner);
    void deletePrivateSendStream(SendMediaNetStream* stream);

    // PrivateCallStreams
    QString createPrivateSendStream(const QSharedPointer<ChatClient>& partner, bool withMicrophone) override;
    bool playPrivateStream(const QSharedPointer<ChatClient>& partner) override;
    void deletePrivateSendStream(const QSharedPointer<ChatClient>& partner) override;

    MediaSendStreamManager* sendStreams() const { return m_send; }
    MediaRemoteStreamsManager* remoteStreams() const { return m_remote; }

private:
    friend class Singleton<MediaStreamManager>;
    MediaStreamManager();
    ~MediaStreamManager() override;
    void onConnected();

    MediaSendStreamManager* m_send;
    MediaRemoteStreamsManager* m_remote;
};

} // namespace brivo
