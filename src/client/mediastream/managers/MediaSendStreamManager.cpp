/*
 * Owns the local user's outgoing streams and carries connection changes to them. The public stream
 * exists from construction and is reused, while private ones are added and removed per partner.
 */
#include "mediastream/managers/MediaSendStreamManager.h"

#include "chat/client/managers/CommandConnection.h"
#include "mediastream/streams/SendMediaNetStream.h"

namespace brivo {

MediaSendStreamManager::MediaSendStreamManager(QObject* parent)
    : QObject(parent)
    , m_public(new SendMediaNetStream({}, this)) {}

MediaSendStreamManager::~MediaSendStreamManager() = default;

void MediaSendStreamManager::reset(CommandConnection* connection) {
    m_connection = connection;
    m_public->setUp(connection);
    for (SendMediaNetStream* s : std::as_const(m_private))
        s->setUp(connection);
}

void MediaSendStreamManager::shutDown() {
    m_connection = nullptr;
    m_public->close();
    for (SendMediaNetStream* s : std::as_const(m_private))
        s->close();
}

void MediaSendStreamManager::endSession() {
    // Closed first: closing lets go of the devices, and without a stream forgetting them
    // publishes nothing.
    m_public->close();
    m_public->sendCamera(nullptr);
    m_public->sendMicrophone(nullptr);
    // Without a connection the public stream stays closed until the next reset.
    if (m_connection)
        m_public->setUp(m_connection);
    // The list is emptied before the streams are closed, so none of them is still listed while
    // closing.
    for (SendMediaNetStream* s : std::exchange(m_private, {})) {
        s->close();
        s->deleteLater();
    }
}

SendMediaNetStream*
MediaSendStreamManager::createPrivateSendStream(const QSharedPointer<ChatClient>& partner) {
    auto* stream = new SendMediaNetStream(partner, this);
    // A stream created while disconnected is set up by the next reset, which covers the listed
    // private streams.
    if (m_connection)
        stream->setUp(m_connection);
    m_private.append(stream);
    return stream;
}

void MediaSendStreamManager::deletePrivateSendStream(SendMediaNetStream* stream) {
    if (!stream)
        return;
    stream->close();
    // Only a listed stream is deleted, so a repeated call before the deletion runs does not
    // schedule it again.
    if (m_private.removeOne(stream))
        stream->deleteLater();
}

} // namespace brivo
