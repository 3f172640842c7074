#pragma once

#include <QObject>
#include <QPointer>

namespace brivo {

class ChatClient;

/// The avatar tile of the Avatars list.
class AvatarUserListItemRenderer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* chatClient READ chatClient WRITE setChatClient NOTIFY dataChanged)
    Q_PROPERTY(QString labelNickname READ nickname NOTIFY dataChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY dataChanged)
    Q_PROPERTY(QString groupIconUrl READ groupIconUrl NOTIFY dataChanged)
    Q_PROPERTY(bool webcam READ webcam NOTIFY dataChanged)
    /// The tile's user is speaking now: the screen rings the avatar.
    Q_PROPERTY(bool speaking READ speaking NOTIFY dataChanged)
public:
    explicit AvatarUserListItemRenderer(QObject* parent = nullptr)
        : QObject(parent) {}
    QObject* chatClient() const;
    void setChatClient(QObject* client);
    QString nickname() const;
    QString avatarUrl() const;
    QString groupIconUrl() const;
    bool webcam() const;
    bool speaking() const;
    /// A tap on the nickname or avatar: a private conversation with the tile's user.
    Q_INVOKABLE void open();

signals:
    void dataChanged();

private:
    QPointer<ChatClient> m_client;
};

} // namespace brivo
