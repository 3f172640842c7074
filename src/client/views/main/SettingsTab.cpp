#include "views/main/SettingsTab.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/TabsPermissions.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/models/ChatClient.h"
#include "views/settings/AdvertsView.h"
#include "views/settings/BannedViews.h"
#include "views/settings/ChangePasswordView.h"
#include "views/settings/ChatOptionsView.h"
#include "views/settings/EmoticonsView.h"
#include "views/settings/GroupsViews.h"
#include "views/settings/LogsView.h"
#include "views/settings/ProfileView.h"
#include "views/settings/SettingsRoomsView.h"
#include "views/settings/SettingsView.h"
#include "views/settings/SiteOptionScreens.h"
#include "views/settings/TemplateView.h"
#include "views/settings/UsersView.h"

namespace brivo {

const QList<SettingsTab::Screen>& SettingsTab::allScreens() {
    using T = TabsPermissions;
    // The names are the screens' identifiers (their object names too); the titles are what a
    // user reads.
    static const QList<Screen> list = {
        {T::TAB_PROFILE, "ProfileView", QT_TRANSLATE_NOOP("SettingsTab", "Profile")},
        {T::TAB_SETTINGS, "SettingsView", QT_TRANSLATE_NOOP("SettingsTab", "Settings")},
        {T::TAB_CHANGEPASSWORD, "ChangePasswordView", QT_TRANSLATE_NOOP("SettingsTab", "Change password")},
        {T::TAB_USERS, "UsersView", QT_TRANSLATE_NOOP("SettingsTab", "Users")},
        {T::TAB_BANNEDIP, "BannedViews", QT_TRANSLATE_NOOP("SettingsTab", "Bans")},
        {T::TAB_GROUPS, "GroupsViews", QT_TRANSLATE_NOOP("SettingsTab", "Groups")},
        {T::TAB_ROOMS, "RoomsView", QT_TRANSLATE_NOOP("SettingsTab", "Rooms")},
        {T::TAB_CHAT, "ChatView", QT_TRANSLATE_NOOP("SettingsTab", "Chat settings")},
        {T::TAB_CHATOPTIONS, "ChatOptionsView", QT_TRANSLATE_NOOP("SettingsTab", "Chat options")},
        {T::TAB_EMOTICONS, "EmoticonsView", QT_TRANSLATE_NOOP("SettingsTab", "Smileys")},
        {T::TAB_TEMPLATE, "TemplateView", QT_TRANSLATE_NOOP("SettingsTab", "Appearance")},
        {T::TAB_ADVERTISEMENT, "AdvertsView", QT_TRANSLATE_NOOP("SettingsTab", "Adverts")},
        {T::TAB_TWITTERFACEBOOK, "SocialView", QT_TRANSLATE_NOOP("SettingsTab", "Social logins")},
        {T::TAB_LOGS, "LogsView", QT_TRANSLATE_NOOP("SettingsTab", "Logs")},
        // A title without content: listed for completeness, offered to nobody.
        {0, "WindowsView", QT_TRANSLATE_NOOP("SettingsTab", "Windows")},
    };
    return list;
}

QStringList SettingsTab::offeredScreens(qint32 tabs) {
    QStringList names;
    for (const Screen& s : allScreens())
        if (s.bit != 0 && (tabs & s.bit))
            names.append(QLatin1String(s.name));
    return names;
}

SettingsTab::SettingsTab(QObject* parent)
    : QObject(parent)
    , m_settings(new SettingsView(this))
    , m_chatOptions(new ChatOptionsView(this))
    , m_profileView(new ProfileView(this))
    , m_emoticonsView(new EmoticonsView(this))
    , m_advertsView(new AdvertsView(this))
    , m_changePasswordView(new ChangePasswordView(this))
    , m_usersView(new UsersView(this))
    , m_bannedViews(new BannedViews(this))
    , m_groupsViews(new GroupsViews(this))
    , m_roomsView(new SettingsRoomsView(this))
    , m_chatView(new SettingsChatView(this))
    , m_templateView(new TemplateView(this))
    , m_socialView(new SocialView(this))
    , m_logsView(new LogsView(this)) {
    connect(GroupsManager::getInstance(), &GroupsManager::groupsChanged, this, &SettingsTab::refresh);
}

QVariantList SettingsTab::screens() const {
    QVariantList list;
    for (const Screen& s : allScreens())
        if (s.bit != 0 && (m_tabs & s.bit))
            list.append(QVariantMap{{"name", QLatin1String(s.name)}, {"title", tr(s.title)}});
    return list;
}

QString SettingsTab::currentTitle() const {
    for (const Screen& s : allScreens())
        if (m_current == QLatin1String(s.name))
            return tr(s.title);
    return tr("Settings");
}

void SettingsTab::setTabs(qint32 tabs) {
    if (tabs == m_tabs)
        return;
    m_tabs = tabs;
    emit screensChanged();
    // A screen whose bit went away closes.
    if (!m_current.isEmpty() && !offeredScreens(m_tabs).contains(m_current))
        back();
}

void SettingsTab::refresh() {
    const auto local = ChatClient::getLocalChatClient();
    const auto group = local ? local->group() : QSharedPointer<ChatGroup>();
    setTabs(group ? group->tabsPermissions()->value() : 0);
}

bool SettingsTab::open(const QString& name) {
    if (!offeredScreens(m_tabs).contains(name))
        return false;
    if (name == QLatin1String("SettingsView"))
        m_settings->load();
    else if (name == QLatin1String("ProfileView"))
        m_profileView->show();
    else if (name == QLatin1String("EmoticonsView"))
        m_emoticonsView->load();
    else if (name == QLatin1String("AdvertsView"))
        m_advertsView->load();
    else if (name == QLatin1String("ChatOptionsView"))
        m_chatOptions->load();
    else if (name == QLatin1String("ChatView"))
        m_chatView->load();
    else if (name == QLatin1String("SocialView"))
        m_socialView->load();
    else if (name == QLatin1String("BannedViews"))
        m_bannedViews->load();
    else if (name == QLatin1String("LogsView"))
        m_logsView->load();
    else if (name == QLatin1String("TemplateView"))
        m_templateView->load();
    else if (name == QLatin1String("RoomsView"))
        m_roomsView->show();
    if (name != m_current) {
        m_current = name;
        emit currentChanged();
    }
    return true;
}

void SettingsTab::back() {
    if (m_current.isEmpty())
        return;
    m_current.clear();
    emit currentChanged();
}

} // namespace brivo
