/*
 * Wraps one integer mask as a set of boolean Qt properties, so that bindings can watch a single
 * permission. Every getter tests one bit through has(), and every flag setter goes through
 * setBit() to setValue(), where changes are detected and signalled. The mask is the only state, so
 * the flags and the whole value cannot disagree.
 */
#pragma once

#include <QObject>

namespace brivo {

/// A group's permission bits. `value` is the whole mask (it also ranks groups: a greater value
/// lists first); each flag reads and writes one bit and notifies observers of its property.
class Permissions : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool allowKick READ allowKick WRITE setAllowKick NOTIFY allowKickChanged)
    Q_PROPERTY(bool allowBan READ allowBan WRITE setAllowBan NOTIFY allowBanChanged)
    Q_PROPERTY(bool allowMuteText READ allowMuteText WRITE setAllowMuteText NOTIFY allowMuteTextChanged)
    Q_PROPERTY(bool allowMuteMic READ allowMuteMic WRITE setAllowMuteMic NOTIFY allowMuteMicChanged)
    Q_PROPERTY(bool allowClearText READ allowClearText WRITE setAllowClearText NOTIFY allowClearTextChanged)
    Q_PROPERTY(bool allowUseChat READ allowUseChat WRITE setAllowUseChat NOTIFY allowUseChatChanged)
    Q_PROPERTY(
        bool allowSendMessage READ allowSendMessage WRITE setAllowSendMessage NOTIFY allowSendMessageChanged)
    Q_PROPERTY(bool allowUseMic READ allowUseMic WRITE setAllowUseMic NOTIFY allowUseMicChanged)
    Q_PROPERTY(
        bool allowCreateRoom READ allowCreateRoom WRITE setAllowCreateRoom NOTIFY allowCreateRoomChanged)
    Q_PROPERTY(
        bool allowMutedSpeak READ allowMutedSpeak WRITE setAllowMutedSpeak NOTIFY allowMutedSpeakChanged)
    Q_PROPERTY(bool allowChangeSettings READ allowChangeSettings WRITE setAllowChangeSettings NOTIFY
                   allowChangeSettingsChanged)
    Q_PROPERTY(bool allowGlobalMessages READ allowGlobalMessages WRITE setAllowGlobalMessages NOTIFY
                   allowGlobalMessagesChanged)
    Q_PROPERTY(bool allowUseIP2C READ allowUseIP2C WRITE setAllowUseIP2C NOTIFY allowUseIP2CChanged)
    Q_PROPERTY(
        bool allowSwitchRoom READ allowSwitchRoom WRITE setAllowSwitchRoom NOTIFY allowSwitchRoomChanged)
    Q_PROPERTY(bool allowInvisibility READ allowInvisibility WRITE setAllowInvisibility NOTIFY
                   allowInvisibilityChanged)
    Q_PROPERTY(bool allowWatchInvisible READ allowWatchInvisible WRITE setAllowWatchInvisible NOTIFY
                   allowWatchInvisibleChanged)
    Q_PROPERTY(bool allowSpyChat READ allowSpyChat WRITE setAllowSpyChat NOTIFY allowSpyChatChanged)
public:
    // Each flag is a separate power of two, from 1 up to 65536, so flags combine by OR: KICK, BAN
    // and USE_CHAT together make 1 + 2 + 32 = 35. The numbers 1, 2, 4, 8 and 8192 also occur in
    // Options::ActivePermission, which is a separate enum.
    enum Bit : qint32 {
        KICK = 1,
        BAN = 2,
        MUTE_TEXT = 4,
        MUTE_MIC = 8,
        CLEAR_TEXT = 16,
        USE_CHAT = 32,
        SEND_MESSAGE = 64,
        USE_MIC = 128,
        CREATE_ROOM = 256,
        MUTED_SPEAK = 512,
        CHANGE_SETTINGS = 1024,
        GLOBAL_MESSAGES = 2048,
        USE_IP2C = 4096,
        SWITCH_ROOM = 8192,
        INVISIBILITY = 16384,
        WATCH_INVISIBLE = 32768,
        // As the highest flag it outweighs all the lower ones in a comparison of masks: 65536
        // alone is greater than their sum, 65535. It also needs more than 16 bits of storage.
        SPY_CHAT = 65536,
    };
    // Registers the names with Qt's meta-object system, so they can be looked up at run time.
    Q_ENUM(Bit)

    explicit Permissions(qint32 value = 0, QObject* parent = nullptr)
        : QObject(parent)
        , m_value(value) {}

    qint32 value() const { return m_value; }
    /// Replaces the mask; every flag whose bit changes notifies.
    void setValue(qint32 value);
    // The mask 36 has USE_CHAT, since 36 & 32 is 32, but not KICK, since 36 & 1 is 0.
    bool has(Bit bit) const { return (m_value & bit) != 0; }
    // Leaves the other bits as they are; setting a flag to the state it already has emits nothing.
    void setBit(Bit bit, bool on);

    // A new flag needs its enum bit, property, accessor pair and signal, plus a row in the table
    // of notifyBits(); without that row its property would change with no signal of its own.
    bool allowKick() const { return has(KICK); }
    void setAllowKick(bool on) { setBit(KICK, on); }
    bool allowBan() const { return has(BAN); }
    void setAllowBan(bool on) { setBit(BAN, on); }
    bool allowMuteText() const { return has(MUTE_TEXT); }
    void setAllowMuteText(bool on) { setBit(MUTE_TEXT, on); }
    bool allowMuteMic() const { return has(MUTE_MIC); }
    void setAllowMuteMic(bool on) { setBit(MUTE_MIC, on); }
    bool allowClearText() const { return has(CLEAR_TEXT); }
    void setAllowClearText(bool on) { setBit(CLEAR_TEXT, on); }
    bool allowUseChat() const { return has(USE_CHAT); }
    // Switching this on in the mask 1 gives 33, then raises allowUseChatChanged and valueChanged,
    // in that order.
    void setAllowUseChat(bool on) { setBit(USE_CHAT, on); }
    bool allowSendMessage() const { return has(SEND_MESSAGE); }
    void setAllowSendMessage(bool on) { setBit(SEND_MESSAGE, on); }
    bool allowUseMic() const { return has(USE_MIC); }
    void setAllowUseMic(bool on) { setBit(USE_MIC, on); }
    bool allowCreateRoom() const { return has(CREATE_ROOM); }
    void setAllowCreateRoom(bool on) { setBit(CREATE_ROOM, on); }
    bool allowMutedSpeak() const { return has(MUTED_SPEAK); }
    void setAllowMutedSpeak(bool on) { setBit(MUTED_SPEAK, on); }
    bool allowChangeSettings() const { return has(CHANGE_SETTINGS); }
    void setAllowChangeSettings(bool on) { setBit(CHANGE_SETTINGS, on); }
    bool allowGlobalMessages() const { return has(GLOBAL_MESSAGES); }
    void setAllowGlobalMessages(bool on) { setBit(GLOBAL_MESSAGES, on); }
    bool allowUseIP2C() const { return has(USE_IP2C); }
    void setAllowUseIP2C(bool on) { setBit(USE_IP2C, on); }
    bool allowSwitchRoom() const { return has(SWITCH_ROOM); }
    // Switching this off in 8193 leaves 1, so KICK stays set and does not notify.
    void setAllowSwitchRoom(bool on) { setBit(SWITCH_ROOM, on); }
    bool allowInvisibility() const { return has(INVISIBILITY); }
    void setAllowInvisibility(bool on) { setBit(INVISIBILITY, on); }
    bool allowWatchInvisible() const { return has(WATCH_INVISIBLE); }
    void setAllowWatchInvisible(bool on) { setBit(WATCH_INVISIBLE, on); }
    bool allowSpyChat() const { return has(SPY_CHAT); }
    void setAllowSpyChat(bool on) { setBit(SPY_CHAT, on); }

signals:
    // Raised once per changed mask, after the flag signals, however many bits differ.
    void valueChanged();
    // The flag signals carry no argument; a receiver reads the property back and finds the new
    // state.
    void allowKickChanged();
    void allowBanChanged();
    void allowMuteTextChanged();
    void allowMuteMicChanged();
    void allowClearTextChanged();
    void allowUseChatChanged();
    void allowSendMessageChanged();
    void allowUseMicChanged();
    void allowCreateRoomChanged();
    void allowMutedSpeakChanged();
    void allowChangeSettingsChanged();
    void allowGlobalMessagesChanged();
    void allowUseIP2CChanged();
    void allowSwitchRoomChanged();
    void allowInvisibilityChanged();
    void allowWatchInvisibleChanged();
    void allowSpyChatChanged();

private:
    // Expects the XOR of the old and new masks, and must run after m_value is updated.
    void notifyBits(qint32 changed);

    // Write it through setValue() once the object is built, or observers miss the change; the
    // constructor fills it without a signal.
    qint32 m_value = 0;
};

} // namespace brivo
