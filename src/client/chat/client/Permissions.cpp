/*
 * Applies changes to the permission mask and works out which flag signals they call for. Each
 * write ends in setValue(), which compares the old and new masks, stores the new one and then
 * notifies.
 */
#include "chat/client/Permissions.h"

namespace brivo {

void Permissions::setValue(qint32 value) {
    // XOR leaves the bits that differ: from 5 to 6 it gives 3, so KICK and BAN notify and
    // MUTE_TEXT, set in both, does not.
    const qint32 changed = m_value ^ value;
    if (!changed)
        return;
    // Stored before any signal, so slots read the new mask.
    m_value = value;
    notifyBits(changed);
    emit valueChanged();
}

void Permissions::setBit(Bit bit, bool on) {
    // Clearing BAN in 7 gives 7 & ~2 = 5.
    setValue(on ? (m_value | bit) : (m_value & ~qint32(bit)));
}

void Permissions::notifyBits(qint32 changed) {
    using Signal = void (Permissions::*)();
    // A bit without a row here raises valueChanged alone.
    static constexpr struct {
        Bit bit;
        Signal signal;
    } table[] = {
        {KICK, &Permissions::allowKickChanged},
        {BAN, &Permissions::allowBanChanged},
        {MUTE_TEXT, &Permissions::allowMuteTextChanged},
        {MUTE_MIC, &Permissions::allowMuteMicChanged},
        {CLEAR_TEXT, &Permissions::allowClearTextChanged},
        {USE_CHAT, &Permissions::allowUseChatChanged},
        {SEND_MESSAGE, &Permissions::allowSendMessageChanged},
        {USE_MIC, &Permissions::allowUseMicChanged},
        {CREATE_ROOM, &Permissions::allowCreateRoomChanged},
        {MUTED_SPEAK, &Permissions::allowMutedSpeakChanged},
        {CHANGE_SETTINGS, &Permissions::allowChangeSettingsChanged},
        {GLOBAL_MESSAGES, &Permissions::allowGlobalMessagesChanged},
        {USE_IP2C, &Permissions::allowUseIP2CChanged},
        {SWITCH_ROOM, &Permissions::allowSwitchRoomChanged},
        {INVISIBILITY, &Permissions::allowInvisibilityChanged},
        {WATCH_INVISIBLE, &Permissions::allowWatchInvisibleChanged},
        {SPY_CHAT, &Permissions::allowSpyChatChanged},
    };
    for (const auto& row : table)
        if (changed & row.bit)
            emit(this->*row.signal)();
}

} // namespace brivo
