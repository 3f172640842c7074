/*
 * Keeps the tab permissions as bits of one integer and tells listeners which of them flipped.
 * Single-bit changes are turned into a whole new value and go through setValue, which does the
 * signalling.
 */
#include "chat/client/TabsPermissions.h"

namespace brivo {

void TabsPermissions::setBit(Bit bit, bool on) {
    setValue(on ? (m_value | bit) : (m_value & ~qint32(bit)));
}

void TabsPermissions::setValue(qint32 value) {
    // Exclusive or leaves just the bits that differ: binary 0101 to 0110 gives 0011, so two
    // signals follow. An equal value gives 0 and no signal.
    const qint32 changed = m_value ^ value;
    m_value = value;
    using Signal = void (TabsPermissions::*)();
    static constexpr struct {
        Bit bit;
        Signal signal;
    } table[] = {
        {TAB_PROFILE, &TabsPermissions::profileChanged},
        {TAB_SETTINGS, &TabsPermissions::settingsChanged},
        {TAB_GROUPS, &TabsPermissions::groupsChanged},
        {TAB_USERS, &TabsPermissions::usersChanged},
        {TAB_CHAT, &TabsPermissions::chatChanged},
        {TAB_EMOTICONS, &TabsPermissions::emoticonChanged},
        {TAB_TEMPLATE, &TabsPermissions::templateChanged},
        {TAB_BANNEDIP, &TabsPermissions::bannedipChanged},
        {TAB_ROOMS, &TabsPermissions::roomsChanged},
        {TAB_CHATOPTIONS, &TabsPermissions::chatOptionsChanged},
        {TAB_TWITTERFACEBOOK, &TabsPermissions::twitterFacebookChanged},
        {TAB_ADVERTISEMENT, &TabsPermissions::advertisementChanged},
        {TAB_CHANGEPASSWORD, &TabsPermissions::passwordChanged},
        {TAB_LOGS, &TabsPermissions::logsChanged},
    };
    // Signals go out in table order, after the new value is stored.
    for (const auto& row : table)
        if (changed & row.bit)
            emit(this->*row.signal)();
}

} // namespace brivo
