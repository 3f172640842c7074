#pragma once

#include <QSharedPointer>
#include <QString>

namespace brivo {

class ChatClient;

/// The two private streams of a voice call, as the private chat view asks for them. The stream
/// manager installs itself with setInstance(); until one is installed no stream is made and a
/// call carries its signals only.
class PrivateCallStreams {
public:
    virtual ~PrivateCallStreams() = default;

    static PrivateCallStreams* instance();
    /// Installs the streams (null uninstalls); the caller keeps ownership.
    static void setInstance(PrivateCallStreams* streams);

    /// Makes and publishes the outgoing private stream to `partner` ("brivo-" + near id + "-" +
    /// partner id), with the local microphone attached when asked; its near id, empty on failure.
    virtual QString createPrivateSendStream(const QSharedPointer<ChatClient>& partner,
                                            bool withMicrophone) = 0;
    /// Makes and plays the partner's private stream from his far id; false when none can be made.
    virtual bool playPrivateStream(const QSharedPointer<ChatClient>& partner) = 0;
    virtual void deletePrivateStream(const QSharedPointer<ChatClient>& partner) = 0;
    virtual void deletePrivateSendStream(const QSharedPointer<ChatClient>& partner) = 0;
};

} // namespace brivo
