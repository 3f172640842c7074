#pragma once

#include "chat/client/Globals.h"
#include "chat/client/LocalCache.h"
#include "chat/client/Options.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/InfoMessagesManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "util/TimeSource.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace brivo::test {

/// A logged-in session without a server: groups, the local user (id 7, "alice") in room 1,
/// the time seam, and every sound request recorded.
class ScreenFixture : public ::testing::Test {
protected:
    static constexpr qint32 kLocalId = 7;
    static constexpr qint32 kRoomId = 1;
    static constexpr int kSendMessage = 64;

    void SetUp() override {
        Singletons::resetAll();
        // Gone before its successor installs itself, so that none restores a freed clock at the end
        // (SetUp runs again per case in table tests).
        clock.reset();
        clock = std::make_unique<ManualTimeSource>();
        GroupsManager::getInstance()->setGroups(
            {QVariantMap{{"id", 1}, {"name", "members"}, {"permissions", kSendMessage}},
             QVariantMap{{"id", 2}, {"name", "mutes"}, {"permissions", 0}}});
        Options::getInstance()->setUserId(kLocalId);
        Options::getInstance()->setDefaultFontSize(12);
        Globals::getInstance()->setUser("alice");
        RoomsManager::getInstance()->setRooms(
            {QVariantMap{{"id", kRoomId}, {"name", "Lobby"}, {"max_users", 20}, {"room_index", 1}},
             QVariantMap{{"id", 2}, {"name", "Music"}, {"max_users", 20}, {"room_index", 2}}});
        room = ChatRoom::getById(kRoomId);
        RoomsManager::getInstance()->setCurrentRoom(room);
        room->setChatClients({client(kLocalId, "alice"), client(8, "bob"), client(9, "carol")});
        sounds = std::make_unique<QSignalSpy>(SoundsManager::getInstance(), &SoundsManager::playRequested);
        SoundsManager::getInstance()->setEnabledCheck([] { return true; });
    }

    void TearDown() override {
        sounds.reset();
        clock.reset();
    }

    static QVariantMap client(qint32 id, const QString& nick, const QString& group = "members",
                              int visible = 1) {
        return {
            {"id", id},           {"login", nick},           {"loginCensored", nick}, {"group_name", group},
            {"visible", visible}, {"country_name", "Norway"}};
    }

    /// Delivers an event to its subscribers as the event manager does after its filters.
    static void deliver(const QString& type, const QVariant& body, qint32 sender, qint32 receiver,
                        int scope = 1) {
        ServerEvent e(type, scope, body, sender, receiver);
        ServerEventsManager::getInstance()->dispatch(e);
    }

    QStringList soundNames() const {
        QStringList names;
        for (const auto& args : *sounds)
            names << args.value(0).toString();
        return names;
    }

    std::unique_ptr<ManualTimeSource> clock;
    std::unique_ptr<QSignalSpy> sounds;
    QSharedPointer<ChatRoom> room;
};

} // namespace brivo::test
