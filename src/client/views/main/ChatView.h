#pragma once

#include "views/main/ChatViewMediaControls.h"
#include "views/support/AdvertRotation.h"
#include "views/support/ChatInputGroup.h"
#include "views/support/ConversationModel.h"
#include "views/support/OutgoingMessages.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QVariantList>
#include <optional>

namespace brivo {

class ChatRoom;
class ServerEvent;

/// The room conversation: messages and notices from server events, the local user's own
/// messages, room switches, the history it is rebuilt from, and the font panel.
class MessageWithNickname;

class ChatView : public QObject {
    Q_OBJECT
    /// The site's adverts, one at a time above the conversation.
    Q_PROPERTY(brivo::AdvertRotation* adverts READ adverts CONSTANT)
    Q_PROPERTY(brivo::ConversationModel* textAreaChat READ textAreaChat CONSTANT)
    Q_PROPERTY(brivo::ChatInputGroup* inputGroup READ inputGroup CONSTANT)
    Q_PROPERTY(QString messageHolder READ messageHolder NOTIFY messageHolderChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(brivo::ChatViewMediaControls* media READ media CONSTANT)
    Q_PROPERTY(bool fontBold READ fontBold NOTIFY fontPanelChanged)
    Q_PROPERTY(bool fontItalic READ fontItalic NOTIFY fontPanelChanged)
    Q_PROPERTY(bool fontUnder READ fontUnder NOTIFY fontPanelChanged)
    Q_PROPERTY(QList<int> availableFontSizes READ availableFontSizes CONSTANT)
    Q_PROPERTY(QString roomTitle READ roomTitle NOTIFY roomChanged)
    Q_PROPERTY(QString roomMembers READ roomMembers NOTIFY roomChanged)
    Q_PROPERTY(bool canClearText READ canClearText NOTIFY rightsChanged)
public:
    /// The time column's text for a message arriving now ("21:05").
    static QString timeNow();
    /// A message's time as the column shows it: hours and minutes, with the day before them when
    /// it is not today; empty for an invalid time.
    static QString timeOf(const QDateTime& at);
    /// Paragraphs of a room's conversation kept in memory, and characters of its message holder.
    static constexpr int kKeptParagraphs = 1000;
    static constexpr int kKeptHolderChars = 256 * 1024;

    explicit ChatView(QObject* parent = nullptr);

    ConversationModel* textAreaChat() { return &m_text; }
    ChatInputGroup* inputGroup() const { return m_input; }
    QString messageHolder() const { return m_messageHolder; }
    QString state() const { return m_state; }
    /// The webcam area's controls and the device settings panel.
    ChatViewMediaControls* media() { return &m_media; }
    bool fontBold() const { return m_bold; }
    bool fontItalic() const { return m_italic; }
    bool fontUnder() const { return m_under; }
    QList<int> availableFontSizes() const { return {10, 12, 14, 16, 18, 24}; }
    /// The current room's name, and how many are in it ("3 in the room").
    QString roomTitle() const;
    QString roomMembers() const;
    /// Whether the local user may clear the current room's text for everyone (his group's
    /// clear-text right).
    bool canClearText() const;
    /// Clears the current room's text for everyone in it, the user too: the server hands the
    /// posted "control.room.cleartext" to the whole room. Nothing without the right.
    Q_INVOKABLE void clearRoomText();

    /// Shows a chat message: the nickname goes into the markup; plays the message sound.
    Q_INVOKABLE void receiveMessage(const QString& nickname, const QString& message, bool worksound = true);
    /// Appends an entry (markup or plain text) to the display and the history.
    Q_INVOKABLE void addMessage(const QString& text);
    Q_INVOKABLE void clearMessagesWindow();
    /// The session ended: conversation, input, waiting messages and room all go.
    void endSession();
    Q_INVOKABLE void applyFontSettings();
    /// The view was shown again: the conversation, notices included, is kept as it was.
    Q_INVOKABLE void rebuildDisplay();
    /// A tap on the status of an own message that was not sent: sends it again.
    Q_INVOKABLE void retryMessage(int row);
    /// The server put the user in a room: its welcome line and past messages. Entering the room
    /// already shown (a silent re-login) appends only what is not shown yet and sends the
    /// messages that waited for the connection.
    void showRoomEntry(qint32 roomId, const QString& welcome, const QVariantList& lastMessages);
    /// A link tapped in a paragraph: nickname links address the user, web links are opened.
    Q_INVOKABLE void activateLink(int row, const QString& href);

    // The font panel.
    Q_INVOKABLE void fontButton();
    Q_INVOKABLE void setBold(bool on);
    Q_INVOKABLE void setItalic(bool on);
    Q_INVOKABLE void setUnder(bool on);
    /// The sliders (0..255 each) and the apply button.
    Q_INVOKABLE void setColor(int red, int green, int blue);
    Q_INVOKABLE void fontBack();

    /// Invitations the user answered yes to.
    Q_INVOKABLE void acceptRoomInvitation(int roomId);
    /// "Yes" to a webcam invitation: the inviter's webcam opens (he is told he is watched). False
    /// when his stream is not played here (any more).
    Q_INVOKABLE bool acceptWebcamInvitation(int clientId);

    /// "roomSwitched" of the rooms manager, with the room's last messages.
    void onRoomSwitched(const QVariantList& lastMessages);
    /// "firstRoom" of the rooms manager.
    void onFirstRoom();

    /// An entry (markup, or plain text) as sanitised rich-text paragraphs.
    static QStringList entryToRichText(const QString& text);
    /// The conversation entry of the site's news text ("" for none).
    static QString newsEntry(const QString& news);
    AdvertRotation* adverts() const { return m_adverts; }
    /// A message with the nickname in front, its smiley codes (not the nickname's) as pictures.
    static QStringList messageToRichText(const MessageWithNickname& message);
    /// The six lower-case hex digits the sliders store as fontColor ("0a00ff" for 10, 0, 255).
    static QString colorText(int red, int green, int blue);

signals:
    void messageHolderChanged();
    void stateChanged();
    void fontPanelChanged();
    void roomChanged();
    void rightsChanged();
    void scrollToEnd();
    /// A web link of a message was tapped (http/https only).
    void openUrl(const QString& url);
    /// A question for the user: a webcam or room invitation (kind "webcam" or "room").
    void invitation(const QString& question, const QString& kind, int id);

private:
    void subscribe();
    void appendNotice(const NoticeParagraph& notice);
    void appendRich(const QStringList& paragraphs);
    bool userNoticeTest(const ServerEvent& e) const;
    bool moderationNoticeTest(const ServerEvent& e) const;
    void moderationNotice(ServerEvent& e, qint32 subjectId, const QString& text, const QString& sound);

    void onMessageRoom(ServerEvent& e);
    void onClearText(ServerEvent& e);
    void onEnterRoom(ServerEvent& e);
    void onTimedOut(ServerEvent& e);
    void onLeaveRoom(ServerEvent& e);
    void onKicked(ServerEvent& e);
    void onBanned(ServerEvent& e);
    void onBannedAudio(ServerEvent& e);
    void onBannedText(ServerEvent& e);
    void onBannedTextExpired(ServerEvent& e);
    void onBannedVideo(ServerEvent& e);
    /// The notice template of key; empty when the site has none (then no notice is shown).
    static QString noticeTemplate(const QString& key);
    /// The site's news message ("news_message"), shown after the welcome message on entering a
    /// room and at once to everyone in a room when an administrator changes it.
    void showNews();
    void onOptionsChanged();
    void onInviteWebcam(ServerEvent& e);
    void onInviteRoom(ServerEvent& e);
    void onChangeRoom(ServerEvent& e);
    void onMessageSent(const QString& message, const QString& nickname);
    void appendMessage(const MessageWithNickname& message, ConversationModel::Kind kind,
                       const QString& time = {});
    /// A busy room's conversation keeps its newest paragraphs only, and its holder as much text.
    void keepRecent();
    void watchCurrentRoom();

    ConversationModel m_text;
    ChatInputGroup* m_input;
    OutgoingMessages* m_outgoing;
    QString m_messageHolder;
    QString m_state;
    ChatViewMediaControls m_media;
    QString m_stateBeforeFont;
    bool m_bold = false;
    qint32 m_roomShown = 0;
    QString m_news; ///< the site's news message last shown
    AdvertRotation* m_adverts;
    QMetaObject::Connection m_roomCaption;
    QMetaObject::Connection m_roomName;
    QMetaObject::Connection m_roomMembers;
    bool m_italic = false;
    bool m_under = false;
    // A moderator's move of the local user, told when the room he was moved to is shown.
    struct Move {
        qint32 roomId;
        QString by;
    };
    std::optional<Move> m_movedBy;
};

} // namespace brivo
