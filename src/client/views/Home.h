#pragma once

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

namespace brivo {

// Forward declarations keep the view headers out of this one. The generated meta-object code needs
// the full types for the pointer properties, which is what the Q_MOC_INCLUDE lines in the class
// supply.
class ChatView;
class ConnectionBanner;
class RoomsView;
class UserListView;
class BuddyListView;
class BlockListView;
class AvatarsView;
class SettingsTab;
class ServerEvent;
class PrivateChatView;
class ChatClient;

/// The home screen: the room conversation, the user lists, the rooms list and the settings
/// tab under a header; "normal", or "privateChat" while a private conversation is shown.
class Home : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(QString privateChatTitle READ privateChatTitle NOTIFY privateChatTitleChanged)
    Q_PROPERTY(qint32 user READ user NOTIFY userChanged)
    Q_PROPERTY(QString imageBannerSource READ imageBannerSource WRITE setImageBannerSource NOTIFY
                   imageBannerSourceChanged)
    Q_PROPERTY(int settingsSelectorIndex READ settingsSelectorIndex WRITE setSettingsSelectorIndex NOTIFY
                   settingsSelectorIndexChanged)
    Q_PROPERTY(brivo::ChatView* chat READ chat CONSTANT)
    Q_PROPERTY(brivo::ConnectionBanner* connectionBanner READ connectionBanner CONSTANT)
    Q_PROPERTY(brivo::RoomsView* roomsView READ roomsView CONSTANT)
    Q_PROPERTY(brivo::UserListView* userListView READ userListView CONSTANT)
    Q_PROPERTY(brivo::BuddyListView* buddyListView READ buddyListView CONSTANT)
    Q_PROPERTY(brivo::BlockListView* blockListView READ blockListView CONSTANT)
    Q_PROPERTY(brivo::AvatarsView* avatarsView READ avatarsView CONSTANT)
    Q_PROPERTY(QString settingsTitle READ settingsTitle CONSTANT)
    Q_PROPERTY(brivo::SettingsTab* settingsTab READ settingsTab CONSTANT)
    Q_MOC_INCLUDE("views/main/SettingsTab.h")
    Q_PROPERTY(brivo::PrivateChatView* privateNavigator READ privateNavigator NOTIFY privateNavigatorChanged)
    /// Private messages not read yet: they wait for a tap on the notice, they do not open.
    Q_PROPERTY(int unreadPrivate READ unreadPrivate NOTIFY unreadPrivateChanged)
    /// Who wrote them, for the notice ("New private message from bob").
    Q_PROPERTY(QString privateNotice READ privateNotice NOTIFY unreadPrivateChanged)
    Q_MOC_INCLUDE("views/main/ChatView.h")
    Q_MOC_INCLUDE("views/support/ConnectionBanner.h")
    Q_MOC_INCLUDE("views/main/RoomsView.h")
    Q_MOC_INCLUDE("views/users/UserLists.h")
    Q_MOC_INCLUDE("views/main/PrivateChatView.h")
public:
    // Creates the sub-views as children of this object, so Qt deletes them with it, and subscribes
    // to the private message and invitation events.
    explicit Home(QObject* parent = nullptr);

    QString currentState() const { return m_state; }
    QString privateChatTitle() const { return m_title; }
    qint32 user() const { return m_user; }
    QString imageBannerSource() const { return m_banner; }
    void setImageBannerSource(const QString& source);
    int settingsSelectorIndex() const { return m_settingsIndex; }
    void setSettingsSelectorIndex(int index);
    QString settingsTitle() const { return QStringLiteral("Settings"); }

    // The pointers behind these getters are set once in the constructor, which is why their
    // properties can be CONSTANT; privateNavigator needs a notify signal instead.
    ChatView* chat() const { return m_chat; }
    ConnectionBanner* connectionBanner() const { return m_connectionBanner; }
    RoomsView* roomsView() const { return m_rooms; }
    UserListView* userListView() const { return m_userList; }
    BuddyListView* buddyListView() const { return m_buddies; }
    BlockListView* blockListView() const { return m_blocked; }
    AvatarsView* avatarsView() const { return m_avatars; }
    SettingsTab* settingsTab() const { return m_settingsTab; }
    /// The hosted private chat view; null until "privateChat" is first entered.
    PrivateChatView* privateNavigator() const { return m_private; }

    /// Passed on to the room chat view.
    Q_INVOKABLE void addMessage(const QString& text);
    Q_INVOKABLE void receiveMessage(const QString& author, const QString& text);
    Q_INVOKABLE void logout();
    /// "close" of the private chat: back to "normal".
    Q_INVOKABLE void closePrivateChat();
    int unreadPrivate() const;
    QString privateNotice() const;
    /// The notice was tapped: the conversation with the latest unread writer opens.
    Q_INVOKABLE void openUnreadPrivate();
    /// The session ended: calls ended, private views and windows emptied, the conversation and
    /// the media controls reset, back to "normal".
    void endSession();
    bool newPrivateAllowed() const { return m_newPrivateAllowed; }

signals:
    void currentStateChanged();
    void privateChatTitleChanged();
    void userChanged();
    void imageBannerSourceChanged();
    void settingsSelectorIndexChanged();
    /// The user asked to log out (the session ends on screen at once).
    void logoutRequested();
    void privateNavigatorChanged();
    void unreadPrivateChanged();

private:
    void setState(const QString& state);
    void openPrivateChat(const QSharedPointer<ChatClient>& client);
    void onUserSelected(qint32 userID);
    void onPrivateMessage(ServerEvent& e);
    void onPrivateVoice(ServerEvent& e);
    void createPrivateNavigator();
    void markRead(qint32 clientId);

    // Unread private messages per writer, the latest writer last.
    struct Unread {
        qint32 clientId;
        int count;
    };
    QList<Unread> m_unread;

    QString m_state = QStringLiteral("normal");
    // Stays as it was when the chat closes; reopening the same conversation with the same nickname
    // sends no title change.
    QString m_title;
    // Zero until a user is picked. Only a selection changes it: conversations opened by a message
    // or an invitation leave it alone.
    qint32 m_user = 0;
    QString m_banner;
    int m_settingsIndex = 0;
    // Must equal m_state == "normal"; setState() recomputes it on each call.
    bool m_newPrivateAllowed = true;
    // A child of this object once created; test it for null before "privateChat" has been entered.
    PrivateChatView* m_private = nullptr;
    ChatView* m_chat;
    ConnectionBanner* m_connectionBanner;
    RoomsView* m_rooms;
    UserListView* m_userList;
    BuddyListView* m_buddies;
    BlockListView* m_blocked;
    AvatarsView* m_avatars;
    SettingsTab* m_settingsTab;
};

} // namespace brivo
