#pragma once

#include "AppSetup.h"
#include "BrivoApp.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/SettingsTab.h"

#include "ClientTestSupport.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::test {

// The application's own QML on an offscreen window, drawn by the software renderer.
class Screens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        app::setup(*qGuiApp);
        // No server here: a connection that neither connects nor fails keeps the screens still.
        test::FakeCommandConnection::install();
    }

    void SetUp() override {
        ASSERT_TRUE(m_store.isValid());
        LocalPreferenceStore::setStorageDirectory(m_store.path());
        QDir().mkpath(outDir());
        ASSERT_TRUE(app::loadMain(m_engine));
        m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().value(0));
        ASSERT_NE(m_window, nullptr);
        m_window->show();
        ASSERT_TRUE(test::waitFor([this] { return m_window->isExposed(); }));
    }

    static QString outDir() { return QStringLiteral(BRIVO_SCREENS_DIR); }

    // The window made again at this size, as a new start of the application draws it (the
    // session's objects stay, as they do across a restart of the window alone).
    void restartAt(int width, int height) {
        delete m_window;
        m_window = nullptr;
        m_engine.setInitialProperties({{"width", width}, {"height", height}});
        ASSERT_TRUE(app::loadMain(m_engine));
        m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().last());
        ASSERT_NE(m_window, nullptr);
        m_window->show();
        ASSERT_TRUE(test::waitFor([this] { return m_window->isExposed(); }));
    }

    // Searches the visual tree and the object tree, as items reach each other both ways; of two
    // items of the same name (each screen has its own banner) the one shown is taken.
    /// Logs alice in as a member who may change her settings and opens the named settings screen
    /// from the drawer; null if it cannot be opened.
    SettingsTab* openOwnSettings(const char* screen);

    QQuickItem* item(const char* name) const {
        QQuickItem* found = nullptr;
        QList<QObject*> queue{m_window->contentItem()};
        QSet<QObject*> seen;
        while (!queue.isEmpty()) {
            QObject* o = queue.takeFirst();
            if (seen.contains(o))
                continue;
            seen.insert(o);
            auto* i = qobject_cast<QQuickItem*>(o);
            if (i && o->objectName() == QLatin1String(name)) {
                if (i->isVisible())
                    return i;
                found = found ? found : i;
            }
            queue += o->children();
            if (i) {
                for (QQuickItem* c : i->childItems())
                    queue.append(c);
            }
        }
        return found;
    }

    // Every item of the name that is shown, in the visual tree's order.
    QList<QQuickItem*> shownItems(const char* name) const {
        QList<QQuickItem*> found;
        QList<QQuickItem*> queue{m_window->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem* i = queue.takeFirst();
            if (!i->isVisible())
                continue;
            if (i->objectName() == QLatin1String(name))
                found << i;
            queue += i->childItems();
        }
        return found;
    }

    // Every named control is on screen (visible through its parents).
    void expectShown(std::initializer_list<const char*> names) const {
        for (const char* n : names) {
            QQuickItem* i = item(n);
            ASSERT_NE(i, nullptr) << n;
            EXPECT_TRUE(i->isVisible()) << n << " is hidden";
        }
    }
    void expectHidden(std::initializer_list<const char*> names) const {
        for (const char* n : names) {
            QQuickItem* i = item(n);
            EXPECT_TRUE(!i || !i->isVisible()) << n << " is shown";
        }
    }

    // A tap on the item, at a point given as fractions of its size (the centre by default).
    void tap(const char* name, qreal fx = 0.5, qreal fy = 0.5) const {
        QQuickItem* i = item(name);
        ASSERT_NE(i, nullptr) << name;
        const QPointF at(i->width() * fx, i->height() * fy);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, i->mapToScene(at).toPoint());
        QCoreApplication::processEvents();
    }

    void save(const QString& name) {
        // Let bindings and layouts settle before drawing.
        QCoreApplication::processEvents();
        const QImage image = m_window->grabWindow();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(outDir() + "/" + name + ".png")) << name.toStdString();
    }

    QTemporaryDir m_store;
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
};

inline QVariantMap initialData() {
    QVariantList rooms;
    rooms << QVariantMap{{"id", 1},
                         {"name", "Lobby"},
                         {"max_users", 50},
                         {"room_index", 1},
                         {"welcome_message", "Welcome to the Lobby, %username%!"}}
          << QVariantMap{{"id", 2}, {"name", "Music"}, {"max_users", 0}, {"room_index", 2}};
    QVariantList groups;
    groups << QVariantMap{{"id", 1}, {"name", "members"}, {"permissions", 64 | 256 | 4096}};
    const QVariantList buddies{QVariantMap{
        {"id", 8}, {"login", "bob"}, {"loginCensored", "bob"}, {"group_name", "members"}, {"visible", 1}}};
    const QVariantList blocked{
        QVariantMap{{"id", 12}, {"login", "spammer"}, {"loginCensored", "spammer"}, {"visible", 1}}};
    return {{"localClientId", 7},
            {"startupRoomId", 1},
            {"rooms", rooms},
            {"groups", groups},
            {"buddies", buddies},
            {"blocked", blocked},
            {"smilies", QVariantList{QVariantMap{{"text", ":)"}, {"image", ""}}}}};
}

inline QVariantMap clientRecord(int id, const QString& login, int video = 0, int audio = 0) {
    return {{"id", id},
            {"login", login},
            {"loginCensored", login},
            {"group_name", "members"},
            {"visible", 1},
            {"video", video},
            {"audio", audio},
            {"status", id == 8 ? "Away" : "Available"}};
}

inline SettingsTab* Screens::openOwnSettings(const char* screen) {
    QVariantMap data = initialData();
    data["groups"] = QVariantList{QVariantMap{
        {"id", 1}, {"name", "members"}, {"permissions", 64 | 1024}, {"tabs_permissions", 0x3FFF}}};
    auto* app = BrivoApp::getInstance();
    app->login()->setUsername("alice");
    app->sessionStart(data);
    if (!test::waitFor([this] { return item("header") && item("header")->isVisible(); }))
        return nullptr;
    RoomsManager::getInstance()->currentRoom()->setChatClients({clientRecord(7, "alice")});
    if (!QMetaObject::invokeMethod(item("btnRooms"), "clicked"))
        return nullptr;
    item("settingsSelector")->setProperty("currentIndex", 1);
    SettingsTab* tab = app->home()->settingsTab();
    tab->refresh();
    if (!tab->open(QString::fromLatin1(screen)))
        return nullptr;
    QCoreApplication::processEvents();
    return tab;
}

} // namespace brivo::test
