#pragma once

// Still to come: profile and settings preparation, every accessor of the client record, media
// state, avatars, image slots, server-event subscriptions and the rule queries. What is here is
// the registry and identity the event filter already needs; extend this class, keep its API.

#include "chat/client/error/ChatClientError.h"

#include <QObject>
#include <QSharedPointer>
#include <QVariant>
#include <QVariantMap>

namespace brivo {

/// One chat user, built from the server's client record; one object per id in the registry
/// (LocalCache), shared by every holder through QSharedPointer.
class ChatClient : public QObject {
    Q_OBJECT
public:
    explicit ChatClient(const QVariantMap& record, QObject* parent = nullptr);

    /// Registered client of the record's "id", updated with the record, or a new one registered
    /// now. Null for a record that is not an object.
    static QSharedPointer<ChatClient> updateOrCreate(const QVariant& record);
    /// Updates the registered client of the record's "id"; null and `error` set ("Cannot find
    /// client to update") when there is none.
    static QSharedPointer<ChatClient> update(const QVariant& record, ChatClientError* error = nullptr);
    static QSharedPointer<ChatClient> getById(qint32 id);
    /// The local user's client (id USER_ID of Options), or null before login.
    static QSharedPointer<ChatClient> getLocalChatClient();

    qint32 id() const;
    /// "login" of the record.
    QString nickName() const;
    QVariantMap record() const { return m_record; }
    /// The id under which others play this user's public stream ("cirrus" of the record).
    virtual QString farId() const;

signals:
    /// The whole record was replaced.
    void recordChanged();

protected:
    /// Replaces the whole record.
    virtual void takeRecord(const QVariantMap& record);

private:
    QVariantMap m_record;
};

} // namespace brivo
