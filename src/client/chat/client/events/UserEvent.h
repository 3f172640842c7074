#pragma once

#include <QSharedPointer>
#include <QString>

namespace brivo {

class ChatClient;

/// Two named user events with their fields; nothing raises them yet.
struct UserEvent {
    static inline const QString USER_DELETED = QStringLiteral("userDeletedEvent");
    static inline const QString USER_MOOD_SET = QStringLiteral("userMoodSet");

    QSharedPointer<ChatClient> selectedChatClient;
    QString moodString;
};

} // namespace brivo
