/*
 * Packs fourteen on/off tab rights into one 32-bit mask and offers each of them to Qt as a
 * separate boolean property. A named getter tests its own bit through has(), and the matching
 * setter passes the same bit to setBit(), so m_value is the only state and the flags cannot
 * disagree with the mask. Code that carries the whole set at once uses value() and setValue()
 * instead.
 */
#pragma once

#include <QObject>

namespace brivo {

/// A group's administration-tab bits, one per settings tab. Setting a flag raises the change
/// event of its tab (on a real change only).
class TabsPermissions : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 value READ value WRITE setValue)
    Q_PROPERTY(bool profile READ profile WRITE setProfile NOTIFY profileChanged)
    Q_PROPERTY(bool settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(bool users READ users WRITE setUsers NOTIFY usersChanged)
    Q_PROPERTY(bool chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(bool emoticons READ emoticons WRITE setEmoticons NOTIFY emoticonChanged)
    Q_PROPERTY(bool templateTab READ templateTab WRITE setTemplateTab NOTIFY templateChanged)
    Q_PROPERTY(bool bannedip READ bannedip WRITE setBannedip NOTIFY bannedipChanged)
    Q_PROPERTY(bool rooms READ rooms WRITE setRooms NOTIFY roomsChanged)
    Q_PROPERTY(bool chatOptions READ chatOptions WRITE setChatOptions NOTIFY chatOptionsChanged)
    Q_PROPERTY(
        bool twitterFacebook READ twitterFacebook WRITE setTwitterFacebook NOTIFY twitterFacebookChanged)
    Q_PROPERTY(bool advertisement READ advertisement WRITE setAdvertisement NOTIFY advertisementChanged)
    Q_PROPERTY(bool changePassword READ changePassword WRITE setChangePassword NOTIFY passwordChanged)
    Q_PROPERTY(bool logs READ logs WRITE setLogs NOTIFY logsChanged)
public:
    // Each constant is a distinct power of two, so rights combine by bitwise or: profile, groups
    // and users give 1 + 4 + 8 = 13, and all fourteen give 16383. A further tab needs the next
    // unused power, 16384; renumbering a constant would change the meaning of masks already
    // stored.
    enum Bit : qint32 {
        TAB_PROFILE = 1,
        TAB_SETTINGS = 2,
        TAB_GROUPS = 4,
        TAB_USERS = 8,
        TAB_CHAT = 16,
        TAB_EMOTICONS = 32,
        TAB_TEMPLATE = 64,
        TAB_BANNEDIP = 128,
        TAB_ROOMS = 256,
        TAB_CHATOPTIONS = 512,
        TAB_TWITTERFACEBOOK = 1024,
        TAB_ADVERTISEMENT = 2048,
        TAB_CHANGEPASSWORD = 4096,
        TAB_LOGS = 8192,
    };
    // Lets QMetaEnum turn the values into their names and back.
    Q_ENUM(Bit)

    explicit TabsPermissions(qint32 value = 0, QObject* parent = nullptr)
        : QObject(parent)
        , m_value(value) {}

    // The value property has no NOTIFY signal, so code that follows changes must listen to the
    // signals of the single tabs.
    qint32 value() const { return m_value; }
    /// Replaces the mask; every tab whose bit changes raises its event.
    void setValue(qint32 value);
    // With a mask of 13, TAB_GROUPS gives 13 & 4 = 4 and so true, while TAB_SETTINGS gives 13 & 2
    // = 0 and so false.
    bool has(Bit bit) const { return (m_value & bit) != 0; }
    void setBit(Bit bit, bool on);

    bool profile() const { return has(TAB_PROFILE); }
    void setProfile(bool on) { setBit(TAB_PROFILE, on); }
    bool settings() const { return has(TAB_SETTINGS); }
    void setSettings(bool on) { setBit(TAB_SETTINGS, on); }
    bool groups() const { return has(TAB_GROUPS); }
    void setGroups(bool on) { setBit(TAB_GROUPS, on); }
    bool users() const { return has(TAB_USERS); }
    void setUsers(bool on) { setBit(TAB_USERS, on); }
    bool chat() const { return has(TAB_CHAT); }
    void setChat(bool on) { setBit(TAB_CHAT, on); }
    bool emoticons() const { return has(TAB_EMOTICONS); }
    void setEmoticons(bool on) { setBit(TAB_EMOTICONS, on); }
    /// The "template" tab (a reserved word in C++).
    bool templateTab() const { return has(TAB_TEMPLATE); }
    void setTemplateTab(bool on) { setBit(TAB_TEMPLATE, on); }
    bool bannedip() const { return has(TAB_BANNEDIP); }
    void setBannedip(bool on) { setBit(TAB_BANNEDIP, on); }
    bool rooms() const { return has(TAB_ROOMS); }
    void setRooms(bool on) { setBit(TAB_ROOMS, on); }
    bool chatOptions() const { return has(TAB_CHATOPTIONS); }
    void setChatOptions(bool on) { setBit(TAB_CHATOPTIONS, on); }
    bool twitterFacebook() const { return has(TAB_TWITTERFACEBOOK); }
    void setTwitterFacebook(bool on) { setBit(TAB_TWITTERFACEBOOK, on); }
    bool advertisement() const { return has(TAB_ADVERTISEMENT); }
    void setAdvertisement(bool on) { setBit(TAB_ADVERTISEMENT, on); }
    bool changePassword() const { return has(TAB_CHANGEPASSWORD); }
    void setChangePassword(bool on) { setBit(TAB_CHANGEPASSWORD, on); }
    bool logs() const { return has(TAB_LOGS); }
    void setLogs(bool on) { setBit(TAB_LOGS, on); }

signals:
    // The signals carry no argument, so a slot has to read the getter again to learn the new
    // state.
    void profileChanged();
    void settingsChanged();
    void groupsChanged();
    void usersChanged();
    void chatChanged();
    // Belongs to the emoticons property, although the name is singular; connections must use this
    // spelling.
    void emoticonChanged();
    void templateChanged();
    void bannedipChanged();
    void roomsChanged();
    void chatOptionsChanged();
    void twitterFacebookChanged();
    void advertisementChanged();
    // Belongs to changePassword and tells of the tab's permission bit, not of a password being
    // changed.
    void passwordChanged();
    void logsChanged();

private:
    // The constructor stores its argument unmasked, so bits above 8192 stay in the mask and
    // value() returns them, though no named getter reads them.
    qint32 m_value = 0;
};

} // namespace brivo
