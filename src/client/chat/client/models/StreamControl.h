#pragma once

#include <QSharedPointer>
#include <QString>

namespace brivo {

class ChatClient;

/// What the chat model asks of one incoming media stream.
class RemoteStreamControl {
public:
    virtual ~RemoteStreamControl() = default;
    /// The stream's own pause, or (public streams) the process-wide mute IS_MUTED of Options.
    virtual bool isMuted() const = 0;
    /// Pauses (true) or resumes (false) the stream for this user.
    virtual void mute(bool muted) = 0;
};

/// What the chat model asks of the stream manager. The manager installs itself with
/// setInstance(); until one is installed no stream exists, and the model behaves accordingly.
class StreamControl {
public:
    virtual ~StreamControl() = default;

    /// The installed manager, or null.
    static StreamControl* instance();
    /// Installs the manager (null uninstalls); the caller keeps ownership.
    static void setInstance(StreamControl* control);

    /// Near id of the local user's outgoing public stream: his far id.
    virtual QString nearId() const = 0;
    /// Whether a live (not disposed) incoming public stream exists for the client; false for the
    /// local user.
    virtual bool isPublicRemoteStreamCreated(const QSharedPointer<ChatClient>& client) const = 0;
    /// The client's incoming public stream, created on demand; null for the local user.
    virtual RemoteStreamControl* getPublicRemoteMediaStream(const QSharedPointer<ChatClient>& client) = 0;
    /// The client's incoming private stream (the live one, or a new one); null for the local user.
    virtual RemoteStreamControl* createPrivateRemoteMediaStream(const QSharedPointer<ChatClient>& client) = 0;
};

} // namespace brivo
