#pragma once

#include "util/Singleton.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace brivo {

/// Text templates of the room notices ("ENTER_ROOM", "LEAVE_ROOM", "TIMED_ROOM"), filled from
/// the start-up options. "%username%" marks the place of the nickname.
class InfoMessagesManager : public Singleton<InfoMessagesManager> {
public:
    static inline const QString ENTER_ROOM = QStringLiteral("ENTER_ROOM");
    static inline const QString LEAVE_ROOM = QStringLiteral("LEAVE_ROOM");
    static inline const QString TIMED_ROOM = QStringLiteral("TIMED_ROOM");

    /// Stores or replaces the template of a key; an absent template (invalid QVariant) is kept
    /// as absent.
    void addMessage(const QString& key, const QVariant& messageTemplate);
    /// The template of the key, or an invalid QVariant when none was stored.
    QVariant getMessage(const QString& key) const { return m_messages.value(key); }

private:
    friend class Singleton<InfoMessagesManager>;
    InfoMessagesManager() = default;
    QHash<QString, QVariant> m_messages;
};

} // namespace brivo
