#pragma once

#include "chat/client/events/ServerEvent.h"

namespace brivo {

/// An event not addressed to the local user or the current room, delivered under "spy.message"
/// with the record's own type in serverEventType.
class SpyServerEvent : public ServerEvent {
public:
    SpyServerEvent(int scope, const QVariant& body, qint32 senderId, qint32 receiverId,
                   const QString& serverEventType)
        : ServerEvent(SPY_MESSAGE, scope, body, senderId, receiverId)
        , m_serverEventType(serverEventType) {}

    std::unique_ptr<ServerEvent> clone() const override { return std::make_unique<SpyServerEvent>(*this); }
    QString serverEventType() const { return m_serverEventType; }

private:
    QString m_serverEventType;
};

} // namespace brivo
