#include "SessionE2EFixture.h"

#include "server/storage/MessageStore.h"

using namespace brivo;
using namespace brivo::test;

// The room's history comes with the time each message was said, shown in the time column as a
// new message's is: hours and minutes today, the day above them for an older one.
TEST_F(SessionE2E, HistoryShowsWhenEachMessageWasSaid) {
    loginAsGuest("visitor");
    const qint32 lobby = RoomsManager::getInstance()->currentRoom()->id();
    chat()->inputGroup()->input()->setText("said today");
    chat()->inputGroup()->enterPressed();
    QVariantMap today;
    ASSERT_TRUE(waitFor([&] {
        for (const QVariant& m : m_server.store().messages().last(lobby, 50))
            if (m.toMap().value("body").toString().contains("said today"))
                today = m.toMap();
        return !today.isEmpty();
    }));
    // One said three days ago, in the same markup.
    const QDateTime before = today.value("at").toDateTime().addDays(-3);
    const QString older = today.value("body").toString().replace("said today", "said before");
    ASSERT_TRUE(m_server.store().messages().append(lobby, today.value("user_id").toLongLong(),
                                                   today.value("login").toString(), older, before));

    // Out and back in: the entry replays the history.
    QSharedPointer<ChatRoom> music;
    for (const auto& r : RoomsManager::getInstance()->roomList())
        music = r->name() == "Music" ? r : music;
    ASSERT_TRUE(music);
    for (const auto& room : {music, ChatRoom::getById(lobby)}) {
        QSignalSpy switched(RoomsManager::getInstance(), &RoomsManager::roomSwitched);
        RoomsManager::getInstance()->switchRoom(room);
        ASSERT_TRUE(switched.wait(5000));
    }
    auto* shown = chat()->textAreaChat();
    auto timeOfRow = [&](const QString& text) {
        for (int row = 0; row < shown->rowCount(); ++row)
            if (shown->kindAt(row) == ConversationModel::Kind::History && shown->html(row).contains(text))
                return shown->data(shown->index(row), ConversationModel::TimeRole).toString();
        return QStringLiteral("<not in the history>");
    };
    const QDateTime said = today.value("at").toDateTime().toLocalTime();
    EXPECT_EQ(timeOfRow("said today"), QLocale().toString(said.time(), "HH:mm"));
    const QDateTime then = before.toLocalTime();
    EXPECT_EQ(timeOfRow("said before"),
              QLocale().toString(then.date(), "d MMM") + "\n" + QLocale().toString(then.time(), "HH:mm"));
}
