#pragma once

#include "chat/client/ClientSettings.h"
#include "chat/client/error/ChatClientError.h"
#include "chat/client/models/ClientRecord.h"
#include "chat/client/models/ImageContainer.h"

#include <QDateTime>
#include <QEnableSharedFromThis>
#include <QObject>
#include <QSharedPointer>
#include <QVariant>
#include <QVariantMap>

namespace brivo {

class ChatGroup;
class RemoteStreamControl;
class ServerEvent;

/// One chat user, built from the server's client record; one object per id in the registry
/// (LocalCache), shared by every holder through QSharedPointer. The record is kept whole (flat,
/// see ClientRecord) and read on demand; "profile" and "settings" are parsed from their JSON
/// when first read.
///
/// Server events reach every live client (registered or not) and each applies only those about
/// its own id. A client nobody holds is destroyed and hears nothing more.
class ChatClient : public QObject, public QEnableSharedFromThis<ChatClient> {
    Q_OBJECT
    Q_MOC_INCLUDE("chat/client/ChatGroup.h")
    Q_PROPERTY(qint32 id READ id NOTIFY recordChanged)
    Q_PROPERTY(QString nickName READ nickName NOTIFY recordChanged)
    Q_PROPERTY(QString name READ name NOTIFY recordChanged)
    Q_PROPERTY(QString nicknameCensored READ nicknameCensored NOTIFY recordChanged)
    Q_PROPERTY(QString ip READ ip NOTIFY recordChanged)
    Q_PROPERTY(QString country READ country NOTIFY recordChanged)
    Q_PROPERTY(qint32 allVisitsCounter READ allVisitsCounter NOTIFY recordChanged)
    Q_PROPERTY(qint32 todayVisitsCounter READ todayVisitsCounter NOTIFY recordChanged)
    Q_PROPERTY(QVariantMap profile READ profile NOTIFY profileInfoChanged)
    Q_PROPERTY(QString age READ age NOTIFY profileInfoChanged)
    Q_PROPERTY(QString gender READ gender NOTIFY profileInfoChanged)
    Q_PROPERTY(QString profileCountry READ profileCountry NOTIFY profileInfoChanged)
    Q_PROPERTY(QString city READ city NOTIFY profileInfoChanged)
    Q_PROPERTY(QString aboutMe READ aboutMe NOTIFY profileInfoChanged)
    Q_PROPERTY(QString maritalStatus READ maritalStatus NOTIFY profileInfoChanged)
    Q_PROPERTY(brivo::ClientSettings* settings READ settings NOTIFY settingsObjectChanged)
    Q_PROPERTY(qint32 getTimezoneOffset READ getTimezoneOffset WRITE setTimezoneOffset NOTIFY
                   getTimezoneOffsetChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY chatClientStatusChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY chatClientVisibilityChanged)
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY chatClientGroupChanged)
    Q_PROPERTY(brivo::ChatGroup* group READ groupObject NOTIFY chatClientGroupChanged)
    Q_PROPERTY(QVariant micImage READ micImage NOTIFY recordChanged)
    Q_PROPERTY(bool isLocal READ isLocal NOTIFY recordChanged)
    // Media and bans.
    Q_PROPERTY(bool audio READ audio WRITE setAudio NOTIFY chatClientAudioChanged)
    Q_PROPERTY(bool video READ video WRITE setVideo NOTIFY chatClientVideoChanged)
    Q_PROPERTY(bool online READ online NOTIFY chatClientOnlineChanged)
    Q_PROPERTY(bool isSpeak READ isSpeak WRITE setIsSpeak NOTIFY chatClientSpeakChanged)
    /// Sound is coming from this user right now (voice activity, held briefly): the screens ring him.
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)
    Q_PROPERTY(bool allowAudio READ allowAudio NOTIFY chatClientAllowAudio)
    Q_PROPERTY(bool allowVideo READ allowVideo NOTIFY recordChanged)
    Q_PROPERTY(bool allowText READ allowText NOTIFY recordChanged)
    Q_PROPERTY(QString farId READ farId WRITE setFarId NOTIFY farIdChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY chatClientIsPausedChanged)
    Q_PROPERTY(QString smallAvatarUrl READ smallAvatarUrl NOTIFY chatClientAvatarSmallChanged)
    Q_PROPERTY(QString mediumAvatarUrl READ mediumAvatarUrl NOTIFY mediumAvatarUrlChanged)
    // Image containers: the same object for the client's whole life.
    Q_PROPERTY(brivo::ImageContainer* avatarSmall READ avatarSmall NOTIFY chatClientAvatarSmallChanged)
    Q_PROPERTY(
        brivo::ImageContainer* avatarMediumSize READ avatarMediumSize NOTIFY chatClientAvatarSmallChanged)
    Q_PROPERTY(brivo::ImageContainer* avatarBig READ avatarBig NOTIFY chatClientAvatarSmallChanged)
    Q_PROPERTY(
        brivo::ImageContainer* avatarSmallBuddy READ avatarSmallBuddy NOTIFY chatClientAvatarSmallChanged)
    Q_PROPERTY(
        brivo::ImageContainer* avatarSmallBlocked READ avatarSmallBlocked NOTIFY chatClientAvatarSmallChanged)
    Q_PROPERTY(brivo::ImageContainer* avatarMedium READ avatarMedium NOTIFY chatClientAvatarMediumChanged)
    Q_PROPERTY(brivo::ImageContainer* avatarMedium2 READ avatarMedium2 NOTIFY chatClientAvatarMedium2Changed)
    Q_PROPERTY(brivo::ImageContainer* groupAvatarSmall READ groupAvatarSmall NOTIFY groupAvatarSmallChange)
    Q_PROPERTY(brivo::ImageContainer* groupBuddySmall READ groupBuddySmall NOTIFY groupBuddySmallChange)
    Q_PROPERTY(brivo::ImageContainer* groupBlockedSmall READ groupBlockedSmall NOTIFY groupBlockedSmallChange)
    Q_PROPERTY(qreal smallGroupAvatarLoaderWidth MEMBER m_smallGroupAvatarLoaderWidth)
    Q_PROPERTY(qreal smallGroupAvatarLoaderHeight MEMBER m_smallGroupAvatarLoaderHeight)
    Q_PROPERTY(qint32 smallGroupBuddyLoaderWidth MEMBER m_smallGroupBuddyLoaderWidth)
    Q_PROPERTY(qint32 smallGroupBuddyLoaderHeight MEMBER m_smallGroupBuddyLoaderHeight)
    Q_PROPERTY(qint32 smallGroupBlockedLoaderWidth MEMBER m_smallGroupBlockedLoaderWidth)
    Q_PROPERTY(qint32 smallGroupBlockedLoaderHeight MEMBER m_smallGroupBlockedLoaderHeight)
public:
    explicit ChatClient(const QVariantMap& record, QObject* parent = nullptr);
    explicit ChatClient(const amf::FlatRecord& record, QObject* parent = nullptr);
    ~ChatClient() override;

    // Registry.
    /// Registered client of the record's "id", updated with the record, or a new one registered
    /// now. Null for a record that is neither a map nor a flat client record.
    static QSharedPointer<ChatClient> updateOrCreate(const QVariant& record);
    /// Updates the registered client of the record's "id"; null and `error` set ("Cannot find
    /// client to update") when there is none, changing nothing.
    static QSharedPointer<ChatClient> update(const QVariant& record, ChatClientError* error = nullptr);
    static QSharedPointer<ChatClient> getById(qint32 id);
    /// The local user's client (id USER_ID of Options), or null before login.
    static QSharedPointer<ChatClient> getLocalChatClient();
    /// Whether the local user's group has the right (a Permissions bit); false without a local
    /// user or group.
    static bool localGroupAllows(int permissionBit);
    /// Whether the local user's group has the administration tab (a TabsPermissions bit).
    static bool localGroupHasTab(int tabBit);

    // Identity and profile.
    qint32 id() const;
    /// "login" of the record.
    QString nickName() const;
    QString name() const { return nickName(); }
    /// "loginCensored"; also the client's text form.
    QString nicknameCensored() const;
    QString toString() const { return nicknameCensored(); }
    QString ip() const;
    QString country() const;
    qint32 allVisitsCounter() const;
    qint32 todayVisitsCounter() const;
    /// The parsed profile (empty when missing or malformed); "moodSetTime" follows "localTime".
    QVariantMap profile() const;
    /// Years since "yearBirth" by the device's clock; empty when not given.
    QString age() const;
    /// "Female", "Male" or empty.
    QString gender() const;
    /// The profile's "country", cut to 22 characters and "..." past 25.
    QString profileCountry() const;
    QString city() const;
    QString aboutMe() const;
    QString maritalStatus() const;
    /// Rebuilt when the record's "settings" is (again) text, e.g. after a settings event.
    ClientSettings* settings() const;
    qint32 getTimezoneOffset() const;
    void setTimezoneOffset(qint32 minutes);
    /// "status"; "Available" reads (and is stored) as empty.
    QString status() const;
    void setStatus(const QString& status);
    bool visible() const;
    /// Logged in: true unless the record says otherwise (a stored record of an absent user) or
    /// the user logged out or timed out since.
    bool online() const;
    void setOnline(bool online);
    void setVisible(bool visible);
    QString groupName() const;
    /// Stores the name, draws a new avatar token and drops the group icons.
    void setGroupName(const QString& name);
    /// The loaded group of that name, or null.
    QSharedPointer<ChatGroup> group() const;
    ChatGroup* groupObject() const { return group().data(); }
    QVariant micImage() const;
    /// "localTime" of the record (the room's minute timer advances it).
    QVariant localTime() const { return m_record.value(ClientRecord::LocalTime); }
    void setLocalTime(const QDateTime& time) { m_record.set(ClientRecord::LocalTime, time); }
    bool isLocal() const;
    /// The record as the server sent it (with what setters and events stored since).
    QVariantMap record() const { return m_record.toMap(); }

    // Media and bans.
    bool audio() const;
    void setAudio(bool on);
    bool video() const;
    void setVideo(bool on);
    bool isSpeak() const;
    void setIsSpeak(bool on);
    bool allowAudio() const;
    bool allowVideo() const;
    bool allowText() const;
    /// The local user: the near id of his outgoing public stream (the record's "cirrus" while no
    /// stream manager exists); others: "cirrus".
    virtual QString farId() const;
    void setFarId(const QString& farId);
    bool hasValidFarId() const { return !farId().isEmpty(); }
    bool isMediaActive() const { return audio() || video(); }
    bool canProduceMedia() const { return hasValidFarId() && isMediaActive(); }
    /// The muted state of a live incoming public stream; false without one.
    bool isPaused() const;
    bool micSpeak() const { return audio() && isSpeak(); }
    bool micOn() const { return audio() && !isSpeak() && !isPaused(); }
    bool micOff() const { return audio() && !isSpeak() && isPaused(); }
    /// Voice activity: the local user's processed microphone, others' decoded sound.
    bool speaking() const { return m_speaking; }
    void setSpeaking(bool on);
    /// The incoming public stream, created on first request; null for the local user or while no
    /// stream manager exists.
    RemoteStreamControl* publicStream();
    RemoteStreamControl* createPrivateStream();
    Q_INVOKABLE void mute();
    Q_INVOKABLE void unmute();
    Q_INVOKABLE void toggleMute();

    // Avatars.
    QString smallAvatarUrl() const;
    QString mediumAvatarUrl() const;
    QString avatarToken() const;
    ImageContainer* avatarSmall();
    ImageContainer* avatarMediumSize();
    ImageContainer* avatarBig();
    ImageContainer* avatarSmallBuddy();
    ImageContainer* avatarSmallBlocked();
    ImageContainer* avatarMedium();
    ImageContainer* avatarMedium2();
    ImageContainer* groupAvatarSmall();
    /// The size the rows draw the small group icon at (taken by the next groupAvatarSmall()).
    void setSmallGroupAvatarLoaderSize(qreal width, qreal height) {
        m_smallGroupAvatarLoaderWidth = width;
        m_smallGroupAvatarLoaderHeight = height;
    }
    ImageContainer* groupBuddySmall();
    ImageContainer* groupBlockedSmall();

    // Rule queries, asked on the local user's client about a target.
    Q_INVOKABLE bool canKick(const brivo::ChatClient* target) const;
    Q_INVOKABLE bool canBan(const brivo::ChatClient* target) const;
    Q_INVOKABLE bool canMuteText(const brivo::ChatClient* target) const;
    Q_INVOKABLE bool canMuteMic(const brivo::ChatClient* target) const;
    Q_INVOKABLE bool canSwitchRoom(const brivo::ChatClient* target) const;
    /// Any of the five rights above.
    Q_INVOKABLE bool canRule(const brivo::ChatClient* target) const;

    // Server events about this user (delivered by the event router).
    void onProfileChanged(ServerEvent& e);
    void onSettingsChanged(ServerEvent& e);
    void onStatusChanged(ServerEvent& e);
    void onVisibilityChanged(ServerEvent& e);
    void onCameraTurnOn(ServerEvent& e);
    void onCameraTurnOff(ServerEvent& e);
    void onMicTurnOn(ServerEvent& e);
    void onMicTurnOff(ServerEvent& e);
    void onSpeakOn(ServerEvent& e);
    void onSpeakOff(ServerEvent& e);
    void onBannedAudio(ServerEvent& e);
    void onBannedAudioExpired(ServerEvent& e);
    void onBannedText(ServerEvent& e);

signals:
    /// The whole record was replaced (after the events of a record taken in).
    void recordChanged();
    /// Something the member lists filter or sort by may have changed (the lists hear it through
    /// ChatClientChanges).
    void sortKeyChanged();
    void chatClientAvatarSmallChanged();
    void chatClientAvatarMediumChanged();
    void chatClientAvatarMedium2Changed();
    void chatClientVideoChanged();
    void chatClientSpeakChanged();
    void chatClientAudioChanged();
    void chatClientAllowAudio();
    void chatClientStatusChanged();
    void chatClientIsPausedChanged();
    void chatClientGroupChanged();
    void chatClientVisibilityChanged();
    void chatClientOnlineChanged();
    void groupAvatarSmallChange();
    void mediumAvatarUrlChanged();
    void profileInfoChanged();
    void groupBuddySmallChange();
    void groupBlockedSmallChange();
    void gagIgnoreCommandFromServer();
    void getTimezoneOffsetChanged();
    void farIdChanged();
    void settingsObjectChanged();
    void speakingChanged();

protected:
    /// Taking in a record: store it, derive the ban flags, new avatar token, drop every image,
    /// raise the change events in their order, prepare profile and settings.
    virtual void takeRecord(const amf::FlatRecord& record);

private:
    enum Slot {
        SlotA,
        SlotBuddy,
        SlotBlocked,
        SlotMedium,
        SlotMedium2,
        SlotGroup,
        SlotGroupBuddy,
        SlotGroupBlocked,
        SlotCount
    };

    void prepareProfileAndSettings() const;
    void prepareProfile() const;
    void prepareSettings() const;
    void deriveBanFlags();
    /// sortKeyChanged(), here and to the lists through ChatClientChanges.
    void announceSortKeyChanged();
    void newAvatarToken();
    void dropAvatarSlots();
    void dropGroupSlots();
    ImageContainer* avatarSlot(Slot slot, qreal width, qreal height, bool medium);
    ImageContainer* groupSlot(Slot slot, qreal width, qreal height);
    QString avatarUrl(bool medium) const;
    bool hasRight(const ChatClient* target, qint32 bits) const;
    RemoteStreamControl* livePublicStream() const;
    void setFlag(ClientRecord::Field field, bool on);
    bool flag(ClientRecord::Field field) const;

    // Read often by the lists, kept beside the record and refreshed with it.
    void cacheFields();

    mutable amf::FlatRecord m_record;
    // The parsed "profile" and the settings object built from "settings"; stale once the record
    // holds new text for them.
    mutable QVariantMap m_profile;
    mutable bool m_profileReady = false;
    mutable ClientSettings* m_settings = nullptr;
    mutable bool m_settingsStale = true;
    mutable bool m_settingsHandedOut = false;
    qint32 m_id = 0;
    QString m_nickName;
    QString m_groupName;
    bool m_visible = false;
    bool m_banAudio = false;
    bool m_banVideo = false;
    bool m_speaking = false;
    mutable QString m_avatarToken; ///< empty until first read after a new one is due
    ImageContainer* m_containers[SlotCount] = {};
    bool m_filled[SlotCount] = {};
    qreal m_smallGroupAvatarLoaderWidth = 0;
    qreal m_smallGroupAvatarLoaderHeight = 0;
    qint32 m_smallGroupBuddyLoaderWidth = 0;
    qint32 m_smallGroupBuddyLoaderHeight = 0;
    qint32 m_smallGroupBlockedLoaderWidth = 0;
    qint32 m_smallGroupBlockedLoaderHeight = 0;
};

} // namespace brivo
