#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace brivo {

class SettingsScreen;

/// The settings area of the home screen, laid out for a phone: a menu of the settings screens the
/// local user's group may open (by its tab bits), and the one screen opened from it. Every screen
/// is one row of allScreens(): the screens QML draws its pages from the same rows.
class SettingsTab : public QObject {
    Q_OBJECT
    /// [{name, title}] in menu order.
    Q_PROPERTY(QVariantList screens READ screens NOTIFY screensChanged)
    /// [{name, component, view}] of every screen with something to show: the QML file drawing it
    /// (without ".qml") and the object behind it.
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)
    /// Name of the open screen; "" while the menu shows.
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY currentChanged)
public:
    struct Screen {
        qint32 bit; ///< 0: offered to nobody
        const char* name;
        const char* title;
        const char* component; ///< null: nothing to show
        std::function<SettingsScreen*(QObject* parent)> make;
        /// What opening it loads; none for a screen that shows what it has.
        std::function<void(SettingsScreen* view)> open;
    };
    /// Every settings screen with its tab bit and title, in menu order.
    static const QList<Screen>& allScreens();
    /// Names of the screens offered to a group with these tab bits.
    static QStringList offeredScreens(qint32 tabs);

    explicit SettingsTab(QObject* parent = nullptr);

    QVariantList screens() const;
    QVariantList pages() const;
    QString current() const { return m_current; }
    QString currentTitle() const;
    /// The object behind a screen, by name; null for one without.
    SettingsScreen* view(const QString& name) const;
    /// The screen of that class.
    template <class View>
    View* view() const {
        for (SettingsScreen* v : m_views)
            if (auto* found = qobject_cast<View*>(v))
                return found;
        return nullptr;
    }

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
    QList<SettingsScreen*> m_views; // one per row of allScreens(), null for a row without
};

} // namespace brivo
