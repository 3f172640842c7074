/*
 * Builds one view object for each settings screen that has one and decides which of them the local
 * user's group may open. The table in allScreens() drives everything: the menu, the pages, the
 * titles and the loading are all read from its rows. m_views runs parallel to it, so the same
 * index means the same screen in both. Tab bits arrive through refresh() or setTabs(), and open()
 * and back() move between the menu and a single open screen, held by name.
 */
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
#include "views/settings/SettingsScreen.h"
#include "views/settings/SettingsView.h"
#include "views/settings/SiteOptionScreens.h"
#include "views/settings/TemplateView.h"
#include "views/settings/UsersView.h"

namespace brivo {

namespace {

// A row whose view is made as View. Opening it runs open, or else the view's load() if it has one.
template <class View>
SettingsTab::Screen row(qint32 bit, const char* name, const char* title, const char* component,
                        void (View::*open)() = nullptr) {
    // The make function returns a View as a SettingsScreen, which is why the casts back to View
    // below are valid: a row's open must only be given the object made by that same row.
    SettingsTab::Screen s{
        bit, name, title, component, [](QObject* parent) -> SettingsScreen* { return new View(parent); }, {}};
    if (open)
        s.open = [open](SettingsScreen* view) {
            (static_cast<View*>(view)->*open)();
        };
    else if constexpr (requires(View * v) { v->load(); })
        s.open = [](SettingsScreen* view) {
            static_cast<View*>(view)->load();
        };
    return s;
}

} // namespace

// The list is built on the first call and stays unchanged, so references to it and row indexes
// remain valid. Names must be unique because screens are looked up by them; components need not
// be, as two rows share OptionsFormScreen. QT_TRANSLATE_NOOP only marks a title for translation,
// and tr() translates it when it is read.
const QList<SettingsTab::Screen>& SettingsTab::allScreens() {
    using T = TabsPermissions;
    // The names are the screens' identifiers (their object names too); the titles are what a
    // user reads; the components are the QML files drawing them.
    static const QList<Screen> list = {
        row<ProfileView>(T::TAB_PROFILE, "ProfileView", QT_TRANSLATE_NOOP("SettingsTab", "Profile"),
                         "ProfileScreen", &ProfileView::show),
        row<SettingsView>(T::TAB_SETTINGS, "SettingsView", QT_TRANSLATE_NOOP("SettingsTab", "Settings"),
                          "PersonalSettingsScreen"),
        row<ChangePasswordView>(T::TAB_CHANGEPASSWORD, "ChangePasswordView",
                                QT_TRANSLATE_NOOP("SettingsTab", "Change password"), "ChangePasswordScreen"),
        row<UsersView>(T::TAB_USERS, "UsersView", QT_TRANSLATE_NOOP("SettingsTab", "Users"), "UsersScreen"),
        row<BannedViews>(T::TAB_BANNEDIP, "BannedViews", QT_TRANSLATE_NOOP("SettingsTab", "Bans"),
                         "BannedScreen"),
        row<GroupsViews>(T::TAB_GROUPS, "GroupsViews", QT_TRANSLATE_NOOP("SettingsTab", "Groups"),
                         "GroupsScreen"),
        row<SettingsRoomsView>(T::TAB_ROOMS, "RoomsView", QT_TRANSLATE_NOOP("SettingsTab", "Rooms"),
                               "SettingsRoomsScreen", &SettingsRoomsView::show),
        row<SettingsChatView>(T::TAB_CHAT, "ChatView", QT_TRANSLATE_NOOP("SettingsTab", "Chat settings"),
                              "OptionsFormScreen"),
        row<ChatOptionsView>(T::TAB_CHATOPTIONS, "ChatOptionsView",
                             QT_TRANSLATE_NOOP("SettingsTab", "Chat options"), "ChatOptionsScreen"),
        row<EmoticonsView>(T::TAB_EMOTICONS, "EmoticonsView", QT_TRANSLATE_NOOP("SettingsTab", "Smileys"),
                           "EmoticonsScreen"),
        row<TemplateView>(T::TAB_TEMPLATE, "TemplateView", QT_TRANSLATE_NOOP("SettingsTab", "Appearance"),
                          "TemplateScreen"),
        row<AdvertsView>(T::TAB_ADVERTISEMENT, "AdvertsView", QT_TRANSLATE_NOOP("SettingsTab", "Adverts"),
                         "AdvertsScreen"),
        row<SocialView>(T::TAB_TWITTERFACEBOOK, "SocialView",
                        QT_TRANSLATE_NOOP("SettingsTab", "Social logins"), "OptionsFormScreen"),
        row<LogsView>(T::TAB_LOGS, "LogsView", QT_TRANSLATE_NOOP("SettingsTab", "Logs"), "LogsScreen"),
        // A title without content: listed for completeness, offered to nobody.
        {0, "WindowsView", QT_TRANSLATE_NOOP("SettingsTab", "Windows"), nullptr, {}, {}},
    };
    return list;
}

// A row is offered when its bit is among the group's bits: with tabs 5, a row of bit 4 is offered
// (5 & 4 is 4) and one of bit 2 is not (5 & 2 is 0).
QStringList SettingsTab::offeredScreens(qint32 tabs) {
    QStringList names;
    for (const Screen& s : allScreens())
        if (s.bit != 0 && (tabs & s.bit))
            names.append(QLatin1String(s.name));
    return names;
}

SettingsTab::SettingsTab(QObject* parent)
    : QObject(parent) {
    // A row without a make function still gets a null entry, which keeps m_views in step with the
    // table. The constructor reads no tab bits, so the menu is empty until refresh() or setTabs()
    // runs.
    for (const Screen& s : allScreens())
        m_views.append(s.make ? s.make(this) : nullptr);
    connect(GroupsManager::getInstance(), &GroupsManager::groupsChanged, this, &SettingsTab::refresh);
}

QVariantList SettingsTab::screens() const {
    QVariantList list;
    for (const Screen& s : allScreens())
        if (s.bit != 0 && (m_tabs & s.bit))
            list.append(QVariantMap{{"name", QLatin1String(s.name)}, {"title", tr(s.title)}});
    return list;
}

// Not filtered by tab bits, unlike screens(): the views are made once in the constructor, so this
// list can be a constant property while the menu changes.
QVariantList SettingsTab::pages() const {
    QVariantList list;
    for (qsizetype i = 0; i < m_views.size(); ++i)
        if (m_views[i] && allScreens()[i].component)
            list.append(QVariantMap{{"name", QLatin1String(allScreens()[i].name)},
                                    {"component", QLatin1String(allScreens()[i].component)},
                                    {"view", QVariant::fromValue<QObject*>(m_views[i])}});
    return list;
}

// Null means either an unknown name or a row without a view, so callers must check the result.
SettingsScreen* SettingsTab::view(const QString& name) const {
    for (qsizetype i = 0; i < m_views.size(); ++i)
        if (name == QLatin1String(allScreens()[i].name))
            return m_views[i];
    return nullptr;
}

QString SettingsTab::currentTitle() const {
    for (const Screen& s : allScreens())
        if (m_current == QLatin1String(s.name))
            return tr(s.title);
    // Reached while the menu shows, since no row has an empty name.
    return tr("Settings");
}

// The new bits are stored before anything is announced, so listeners that read screens() get the
// new menu. If the open screen is LogsView and the new bits lack TAB_LOGS, the view then returns
// to the menu.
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
    // Without a local user or a group the bits become 0, which empties the menu and closes an open
    // screen.
    setTabs(group ? group->tabsPermissions()->value() : 0);
}

// The check uses the current bits, so a name QML still holds from an older menu is refused.
// Loading runs even if the screen is already open, which reloads it, but currentChanged is sent
// only for a different name.
bool SettingsTab::open(const QString& name) {
    if (!offeredScreens(m_tabs).contains(name))
        return false;
    // The view passed here is not null: only row() sets open, and it sets make as well.
    for (qsizetype i = 0; i < m_views.size(); ++i)
        if (name == QLatin1String(allScreens()[i].name) && allScreens()[i].open)
            allScreens()[i].open(m_views[i]);
    if (name != m_current) {
        m_current = name;
        emit currentChanged();
    }
    return true;
}

// Only the name is cleared; the view object lives on and keeps its contents for the next opening.
void SettingsTab::back() {
    if (m_current.isEmpty())
        return;
    m_current.clear();
    emit currentChanged();
}

} // namespace brivo
