#pragma once

#include "views/settings/SettingsScreen.h"

#include <QObject>
#include <QVariantList>

namespace brivo {

/// Groups ("Groups"): the site's groups, the five ruling permissions of the selected one and the
/// groups it rules. Saving sends the permission bits (its other bits kept) and the ruled ids.
class GroupsViews : public brivo::SettingsScreen { // qualified for the QML type registrar
    Q_OBJECT
    /// [{id, name}] of every group.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedChanged)
    Q_PROPERTY(bool CBallowKick READ allowKick WRITE setAllowKick NOTIFY formChanged)
    Q_PROPERTY(bool CBallowBan READ allowBan WRITE setAllowBan NOTIFY formChanged)
    Q_PROPERTY(bool CBmuteText READ muteText WRITE setMuteText NOTIFY formChanged)
    Q_PROPERTY(bool CBmuteMic READ muteMic WRITE setMuteMic NOTIFY formChanged)
    Q_PROPERTY(bool CBswitchRoom READ switchRoom WRITE setSwitchRoom NOTIFY formChanged)
    /// [{id, name, ruled}] of every group, for the selected one.
    Q_PROPERTY(QVariantList ruled READ ruled NOTIFY formChanged)
public:
    static constexpr qint32 KICK = 1, BAN = 2, MUTE_TEXT = 4, MUTE_MIC = 8, SWITCH_ROOM = 8192;
    static constexpr qint32 RULING = KICK | BAN | MUTE_TEXT | MUTE_MIC | SWITCH_ROOM;

    explicit GroupsViews(QObject* parent = nullptr);

    QVariantList groups() const;
    int selectedIndex() const { return m_selected; }
    /// Shows that group's bits and asks the server which groups it rules.
    void setSelectedIndex(int index);
    bool allowKick() const { return m_bits & KICK; }
    void setAllowKick(bool on) { setBit(KICK, on); }
    bool allowBan() const { return m_bits & BAN; }
    void setAllowBan(bool on) { setBit(BAN, on); }
    bool muteText() const { return m_bits & MUTE_TEXT; }
    void setMuteText(bool on) { setBit(MUTE_TEXT, on); }
    bool muteMic() const { return m_bits & MUTE_MIC; }
    void setMuteMic(bool on) { setBit(MUTE_MIC, on); }
    bool switchRoom() const { return m_bits & SWITCH_ROOM; }
    void setSwitchRoom(bool on) { setBit(SWITCH_ROOM, on); }
    QVariantList ruled() const;
    Q_INVOKABLE void setRuled(int groupId, bool on);
    qint32 permissionBits() const { return m_bits; }
    QList<qint32> ruledIds() const { return m_ruled; }

    Q_INVOKABLE void save();
    Q_INVOKABLE void createGroup(const QString& name);
    Q_INVOKABLE void deleteSelected();

signals:
    void groupsChanged();
    void selectedChanged();
    void formChanged();

private:
    void setBit(qint32 bit, bool on);
    qint32 selectedId() const;

    int m_selected = -1;
    qint32 m_bits = 0;
    QList<qint32> m_ruled;
};

} // namespace brivo
