#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace brivo {

class SettingsView;
class ChatOptionsView;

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
};

} // namespace brivo
