#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace brivo {

class SettingsView;
class ChatOptionsView;
class ProfileView;
class EmoticonsView;
class AdvertsView;
class ChangePasswordView;
class UsersView;
class BannedViews;
class GroupsViews;
class SettingsRoomsView;
class SettingsChatView;
class TemplateView;
class SocialView;
class LogsView;

/// The settings area of the home screen, laid out for a phone: a menu of the settings screens the
/// local user's group may open (by its tab bits), and the one screen opened from it.
class SettingsTab : public QObject {
    Q_OBJECT
    /// [{name, title}] in menu order.
    Q_PROPERTY(QVariantList screens READ screens NOTIFY screensChanged)
    /// Name of the open screen; "" while the menu shows.
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY currentChanged)
    Q_PROPERTY(brivo::SettingsView* settingsView READ settingsView CONSTANT)
    Q_PROPERTY(brivo::ChatOptionsView* chatOptionsView READ chatOptionsView CONSTANT)
    Q_MOC_INCLUDE("views/settings/SettingsView.h")
    Q_PROPERTY(brivo::ProfileView* profileView READ profileView CONSTANT)
    Q_MOC_INCLUDE("views/settings/ProfileView.h")
    Q_PROPERTY(brivo::EmoticonsView* emoticonsView READ emoticonsView CONSTANT)
    Q_MOC_INCLUDE("views/settings/EmoticonsView.h")
    Q_PROPERTY(brivo::AdvertsView* advertsView READ advertsView CONSTANT)
    Q_MOC_INCLUDE("views/settings/AdvertsView.h")
    Q_PROPERTY(brivo::ChangePasswordView* changePasswordView READ changePasswordView CONSTANT)
    Q_PROPERTY(brivo::UsersView* usersView READ usersView CONSTANT)
    Q_PROPERTY(brivo::BannedViews* bannedViews READ bannedViews CONSTANT)
    Q_PROPERTY(brivo::GroupsViews* groupsViews READ groupsViews CONSTANT)
    Q_PROPERTY(brivo::SettingsRoomsView* roomsView READ roomsView CONSTANT)
    Q_PROPERTY(brivo::SettingsChatView* chatView READ chatView CONSTANT)
    Q_PROPERTY(brivo::TemplateView* templateView READ templateView CONSTANT)
    Q_PROPERTY(brivo::SocialView* socialView READ socialView CONSTANT)
    Q_PROPERTY(brivo::LogsView* logsView READ logsView CONSTANT)
    Q_MOC_INCLUDE("views/settings/ChangePasswordView.h")
    Q_MOC_INCLUDE("views/settings/UsersView.h")
    Q_MOC_INCLUDE("views/settings/BannedViews.h")
    Q_MOC_INCLUDE("views/settings/GroupsViews.h")
    Q_MOC_INCLUDE("views/settings/SettingsRoomsView.h")
    Q_MOC_INCLUDE("views/settings/SiteOptionScreens.h")
    Q_MOC_INCLUDE("views/settings/TemplateView.h")
    Q_MOC_INCLUDE("views/settings/LogsView.h")
    Q_MOC_INCLUDE("views/settings/ChatOptionsView.h")
public:
    struct Screen {
        qint32 bit; ///< 0: offered to nobody
        const char* name;
        const char* title;
    };
    /// Every settings screen with its tab bit and title, in menu order.
    static const QList<Screen>& allScreens();
    /// Names of the screens offered to a group with these tab bits.
    static QStringList offeredScreens(qint32 tabs);

    explicit SettingsTab(QObject* parent = nullptr);

    QVariantList screens() const;
    QString current() const { return m_current; }
    QString currentTitle() const;
    SettingsView* settingsView() const { return m_settings; }
    ChatOptionsView* chatOptionsView() const { return m_chatOptions; }
    ProfileView* profileView() const { return m_profileView; }
    EmoticonsView* emoticonsView() const { return m_emoticonsView; }
    AdvertsView* advertsView() const { return m_advertsView; }
    ChangePasswordView* changePasswordView() const { return m_changePasswordView; }
    UsersView* usersView() const { return m_usersView; }
    BannedViews* bannedViews() const { return m_bannedViews; }
    GroupsViews* groupsViews() const { return m_groupsViews; }
    SettingsRoomsView* roomsView() const { return m_roomsView; }
    SettingsChatView* chatView() const { return m_chatView; }
    TemplateView* templateView() const { return m_templateView; }
    SocialView* socialView() const { return m_socialView; }
    LogsView* logsView() const { return m_logsView; }

    /// The tab bits the menu follows (the local user's group's, by refresh()).
    qint32 tabs() const { return m_tabs; }
    void setTabs(qint32 tabs);
    /// Reads the local user's group's tab bits again.
    Q_INVOKABLE void refresh();
    /// Opens an offered screen, loading what it shows; false for one not offered.
    Q_INVOKABLE bool open(const QString& name);
    /// Back to the menu.
    Q_INVOKABLE void back();

signals:
    void screensChanged();
    void currentChanged();

private:
    qint32 m_tabs = 0;
    QString m_current;
    SettingsView* m_settings;
    ChatOptionsView* m_chatOptions;
    ProfileView* m_profileView;
    EmoticonsView* m_emoticonsView;
    AdvertsView* m_advertsView;
    ChangePasswordView* m_changePasswordView;
    UsersView* m_usersView;
    BannedViews* m_bannedViews;
    GroupsViews* m_groupsViews;
    SettingsRoomsView* m_roomsView;
    SettingsChatView* m_chatView;
    TemplateView* m_templateView;
    SocialView* m_socialView;
    LogsView* m_logsView;
};

} // namespace brivo
