// The settings area against brivo-server in process: what each user is offered, and changes made
// there reaching the server and the other users.
#include "SessionE2EFixture.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/SkinPreferences.h"
#include "chat/client/TabsPermissions.h"
#include "chat/client/managers/CameraManager.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "flv/FlvReader.h"
#include "media/Camera.h"
#include "media/DecodedVideoFrame.h"
#include "media/TestPattern.h"
#include "media/VideoDecoder.h"
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/ChatCore.h"

#include "chat/client/managers/SmiliesManager.h"
#include "chat/client/models/Smiley.h"
#include "server/storage/DemoSeeder.h"
#include "views/main/SettingsTab.h"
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
#include "views/settings/TemplateView.h"
#include "views/settings/UsersView.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace brivo;
using namespace brivo::test;
using amf::Value;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

// Drives the settings screens of one logged-in application against a server running in the same
// process, with further users connected as peers. A typical test logs in, refreshes the tab, takes
// a screen by its type, opens it by name, edits it and saves. Answers come later, so each result
// is awaited with waitFor before anything that depends on it is read. A change is then checked
// where it should have landed: the screen's status or records, the server's store read directly,
// and the events or state of other sessions. Peers that are to receive an event must be connected
// before the change is made.
class SettingsE2E : public SessionE2E {
protected:
    SettingsTab* tab() const { return m_app->home()->settingsTab(); }
    // Reads the names afresh on each call, so it can stand inside a waitFor condition and see a
    // menu that changes meanwhile. The order is the tab's own, so comparing with a list checks the
    // order too.
    QStringList offered() const {
        QStringList names;
        for (const QVariant& s : tab()->screens())
            names << s.toMap().value("name").toString();
        return names;
    }
};

TEST_F(SettingsE2E, MemberIsOfferedOnlyHisOwnScreens) {
    loginAsMember("alice");
    tab()->refresh();
    EXPECT_EQ(offered(), (QStringList{"ProfileView", "SettingsView", "ChangePasswordView"}));
    // A screen that is not offered cannot be opened by name either: open() returns false and no
    // screen becomes current, which the empty current() confirms.
    EXPECT_FALSE(tab()->open("ChatOptionsView"));
    EXPECT_TRUE(tab()->current().isEmpty());
    ASSERT_TRUE(tab()->open("SettingsView"));
    EXPECT_EQ(tab()->currentTitle(), "Settings");
}

TEST_F(SettingsE2E, AdministratorChangesChatOptionsThatOthersReceive) {
    loginAsMember("admin");
    tab()->refresh();
    // The number is the size of the administrator's whole menu, so it has to change together with
    // the screens offered to him.
    EXPECT_EQ(offered().size(), 14);
    auto* watcher = peerGuest("Watcher");

    ChatOptionsView* form = tab()->view<ChatOptionsView>();
    ASSERT_TRUE(tab()->open("ChatOptionsView"));
    // The form gets its values from the server's answer, so nothing is read or set before it is
    // loaded. Values set earlier could be overwritten by that answer.
    ASSERT_TRUE(waitFor([&] { return form->isLoaded(); }));
    // The starting values differ from those set below (200 against 42). Without that difference
    // the later checks would pass even if the save did nothing.
    EXPECT_EQ(form->text("globalChatMessagesLimit"), "200");
    EXPECT_TRUE(form->flag("voice"));
    form->setValue("globalChatMessagesLimit", "42");
    form->setFlag("video", false);
    // A bad word is entered in three steps: open the entry, fill it, confirm it. It is sent to the
    // server with the rest of the form by save().
    form->addBad();
    form->setNewBad("drat");
    form->confirmBad();
    form->save();
    ASSERT_TRUE(waitFor([&] { return form->status() == "Saved."; }));

    auto& options = m_server.store().options();
    // The store keeps every option checked here as text: the number as "42", the switched-off flag
    // as "0" and the word list as a JSON array.
    EXPECT_EQ(options.text("globalChatMessagesLimit"), "42");
    EXPECT_EQ(options.text("video"), "0");
    EXPECT_EQ(options.text("bad_words"), "[\"drat\"]");
    ASSERT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_OPTIONS_CHANGED));
    EXPECT_EQ(watcher->eventsOf(Ev::NOTIFICATION_OPTIONS_CHANGED)
                  .first()
                  .toMap()
                  .value("body")
                  .toMap()
                  .value("video"),
              "0");
    // The administrator's own session takes the change too.
    ASSERT_TRUE(waitFor([] { return !Options::getInstance()->video(); }));
    EXPECT_EQ(Options::getInstance()->option("globalChatMessagesLimit"), "42");

    // Loaded again, the screen shows what the server keeps.
    ChatOptionsView again;
    // This is a second form object with no memory of the edits above, so the word it shows can
    // only have come from the server.
    again.load();
    ASSERT_TRUE(waitFor([&] { return again.isLoaded(); }));
    EXPECT_EQ(again.badWords(), QStringList{"drat"});
}

TEST_F(SettingsE2E, PersonalSettingsAreStoredAndAnnounced) {
    loginAsMember("alice");
    auto* bob = peerMember("bob");
    tab()->refresh();
    SettingsView* view = tab()->view<SettingsView>();
    ASSERT_TRUE(tab()->open("SettingsView"));
    EXPECT_TRUE(view->inviteToWebcam());
    view->setInviteToWebcam(false);
    // The value -3 lets nobody send alice private messages, as bob's refused call at the end
    // shows. It has to survive the save as a negative number.
    view->setWhoCanSendPrivateMessage(-3);
    view->save();
    ASSERT_TRUE(waitFor([&] { return view->status() == "Saved."; }));
    const QString stored =
        m_server.store().users().byId(Options::getInstance()->userId())->value("settings").toString();
    // The settings are stored as one JSON text, and the checks look for exact fragments of it.
    // They therefore depend on compact output, with no space after the colon, and on false being
    // written as a boolean and not as "0".
    EXPECT_TRUE(stored.contains("\"allowOthersInviteToWebcam\":false")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("\"whoCanSendPrivateMessage\":-3")) << stored.toStdString();
    ASSERT_TRUE(bob->waitEvent(Ev::NOTIFICATION_USER_SETTINGS_CHANGED));
    // Nobody may now write to alice: bob's private message is refused by the server.
    EXPECT_FALSE(bob->call(protocol::ChatRoomService::SEND_PRIVATE_MESSAGE,
                           {bob->tokenValue(), bob->idValue(), Value::string("hi"),
                            Value::number(Options::getInstance()->userId())})
                     .ok);
}

TEST_F(SettingsE2E, GroupChangesReachTheSessionAndItsMenu) {
    loginAsMember("alice");
    tab()->refresh();
    auto* admin = peerMember("admin");
    // The administrator gives members the logs tab; alice's menu follows without a new login.
    const qint32 tabs = TabsPermissions::TAB_PROFILE | TabsPermissions::TAB_SETTINGS |
                        TabsPermissions::TAB_CHANGEPASSWORD | TabsPermissions::TAB_LOGS;
    // This writes the new tab rights straight into the store, past the server's remote calls. The
    // group colour call that follows goes through the server and is what brings the changed
    // groups, tab rights included, to alice's session. The order matters: the rights must be
    // stored before that call.
    m_server.store().groups().setTabsPermissions(server::DemoSeeder::kMembers, tabs);
    ASSERT_TRUE(admin
                    ->call(protocol::GroupsService::SET_GROUP_COLOR,
                           {Value::number(server::DemoSeeder::kMembers), Value::string("ff")})
                    .ok);
    // The tab is not refreshed again here, so the menu has to take up the new right by itself.
    ASSERT_TRUE(waitFor([&] { return offered().contains("LogsView"); }));
    // The colour was sent as the text "ff" and is read as hexadecimal, giving 0xFF, which is 255.
    EXPECT_EQ(GroupsManager::getInstance()->getGroupById(server::DemoSeeder::kMembers)->color(), 0xFFu);
}

TEST_F(SettingsE2E, BannedListUnbansAndTheLogShowsItNewestFirst) {
    loginAsMember("admin");
    tab()->refresh();
    auto* mod = peerMember("mod");
    auto* bob = peerMember("bob");
    const qint32 bobId = bob->id();
    // The last argument is the length of the ban in minutes; the log entry checked at the end
    // repeats it as "30 min".
    ASSERT_TRUE(
        mod->call(protocol::ChatRoomService::BAN_CLIENT,
                  {mod->tokenValue(), Value::number(0), mod->idValue(), bob->idValue(), Value::number(30)})
            .ok);
    BannedViews* banned = tab()->view<BannedViews>();
    ASSERT_TRUE(tab()->open("BannedViews"));
    ASSERT_TRUE(waitFor([&] { return banned->records().size() == 1; }));
    EXPECT_TRUE(banned->records().first().toMap().value("text").toString().startsWith("bob"))
        << banned->records().first().toMap().value("text").toString().toStdString();
    // Unbanning works on the selected row. The wait above made sure there is exactly one record,
    // so row 0 is bob.
    banned->setSelectedIndex(0);
    banned->unbanSelected();
    ASSERT_TRUE(waitFor([&] { return banned->records().isEmpty(); }));
    EXPECT_EQ(banned->status(), "Nobody is banned.");
    // The ban is looked up with the server's own time, since a ban with a length counts as active
    // only until it runs out. Being far from its 30 minutes, it can be gone here only because it
    // was lifted.
    EXPECT_FALSE(m_server.store().bans().activeForUser(bobId, server::BanKind::Login, m_server.core().now()));

    LogsView* logs = tab()->view<LogsView>();
    ASSERT_TRUE(tab()->open("LogsView"));
    // The ban and then the unban were logged, so with the newest first the unban is at 0 and the
    // ban at 1. At least two are asked for, not exactly two, so that older entries further down do
    // no harm.
    ASSERT_TRUE(waitFor([&] { return logs->records().size() >= 2; }));
    EXPECT_TRUE(logs->records().at(0).toMap().value("text").toString().contains("admin unban bob"));
    EXPECT_TRUE(logs->records().at(1).toMap().value("text").toString().contains("mod ban bob (30 min)"));
}

TEST_F(SettingsE2E, RoomsAndGroupsEditedFromTheirScreensReachEveryone) {
    loginAsMember("admin");
    tab()->refresh();
    auto* watcher = peerGuest("Watcher");
    SettingsRoomsView* rooms = tab()->view<SettingsRoomsView>();
    ASSERT_TRUE(tab()->open("RoomsView"));
    ASSERT_FALSE(rooms->rooms().isEmpty());
    rooms->setSelectedIndex(0);
    const QString name = rooms->editName();
    // The id comes from the first entry, the same row that was selected above. Both must name the
    // same room, because the last check on rooms looks it up by this id.
    const qint32 roomId = rooms->rooms().first().toMap().value("id").toInt();
    // The edits are deliberately left unsaved while the new-room form is used. The save further
    // down sends them, so it also proves that they outlived the change of form.
    rooms->setEditFields(name, "40", "1", "", "Talk about anything", "Hello %username%, welcome!");
    // The new-room form takes the edit form's place and gives it back as it was.
    rooms->newRoomButton();
    EXPECT_EQ(rooms->currentState(), "newRoom");
    rooms->setProperty("TIroomName", "Attic");
    rooms->createRoom();
    // No wait is needed: createRoom() returns the screen to the edit form itself, before the
    // server's answer is looked at.
    EXPECT_EQ(rooms->currentState(), "normal");
    EXPECT_EQ(rooms->property("TAwelcome"), "Hello %username%, welcome!");
    ASSERT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_ROOM_CREATED));
    rooms->save();
    ASSERT_TRUE(waitFor([&] { return rooms->status() == "Saved."; }));
    ASSERT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_ROOM_UPDATED));
    const QVariantMap updated =
        watcher->eventsOf(Ev::NOTIFICATION_ROOM_UPDATED).first().toMap().value("body").toMap();
    EXPECT_EQ(updated.value("welcome_message"), "Hello %username%, welcome!");
    EXPECT_EQ(updated.value("room_info_text"), "Talk about anything");
    EXPECT_EQ(updated.value("max_users").toInt(), 40);
    ASSERT_TRUE(
        waitFor([&] { return ChatRoom::getById(roomId)->welcomeMessage() == "Hello %username%, welcome!"; }));

    GroupsViews* groups = tab()->view<GroupsViews>();
    ASSERT_TRUE(tab()->open("GroupsViews"));
    // The row is searched by group id because the test does not rely on the order of the list. If
    // the group is missing, the -1 stays and the assertion below stops the test before a wrong row
    // is selected.
    int members = -1;
    for (int i = 0; i < groups->groups().size(); ++i)
        if (groups->groups().at(i).toMap().value("id") == server::DemoSeeder::kMembers)
            members = i;
    ASSERT_GE(members, 0);
    groups->setSelectedIndex(members);
    // Members must start without the right to kick; otherwise the bit found in the store after the
    // save would prove nothing.
    EXPECT_FALSE(groups->allowKick());
    groups->setAllowKick(true);
    groups->setRuled(server::DemoSeeder::kGuests, true);
    groups->save();
    ASSERT_TRUE(waitFor([&] { return groups->status() == "Saved."; }));
    const auto stored = m_server.store().groups().byId(server::DemoSeeder::kMembers);
    // Permissions are a set of bits, so only the kick bit is tested and the others may have any
    // value. The ruled groups, by contrast, are compared as a whole list: Guests and nothing else.
    EXPECT_TRUE(stored->value("permissions").toInt() & GroupsViews::KICK);
    EXPECT_EQ(m_server.store().groups().ruledGroupIds(server::DemoSeeder::kMembers),
              (QList<server::Id>{server::DemoSeeder::kGuests}));
    ASSERT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_GROUPS_CHANGED));
}

TEST_F(SettingsE2E, ScreensSayWhyTheServerRefusedAMemberTheirCalls) {
    loginAsMember("alice");
    tab()->refresh();
    // alice is not offered these screens, so they are taken by type and never opened. Their calls
    // still go out, which shows that the server checks the rights itself and does not rely on the
    // menu.
    TemplateView* templ = tab()->view<TemplateView>();
    templ->save();
    ASSERT_TRUE(waitFor([&] { return templ->status() == "Refused: Not allowed."; }))
        << templ->status().toStdString();
    ChatOptionsView* options = tab()->view<ChatOptionsView>();
    options->setValue("globalChatMessagesLimit", "5");
    options->save();
    ASSERT_TRUE(waitFor([&] { return options->status() == "Refused: Not allowed."; }))
        << options->status().toStdString();
    UsersView* users = tab()->view<UsersView>();
    users->setProperty("TIuser", "bob");
    users->search();
    ASSERT_TRUE(waitFor([&] { return users->status() == "Refused: Not allowed."; }))
        << users->status().toStdString();
}

TEST_F(SettingsE2E, MemberChangesHisPassword) {
    loginAsMember("alice");
    tab()->refresh();
    ChangePasswordView* view = tab()->view<ChangePasswordView>();
    ASSERT_TRUE(tab()->open("ChangePasswordView"));
    // The two new passwords differ, and the message is there right after save() with no wait: the
    // form finds this itself, without an answer from the server.
    view->setFields(kPassword, "brand-new-1", "brand-new-2");
    view->save();
    EXPECT_EQ(view->status(), "The new passwords do not match.");
    // The server's refusal is said where "Sending…" stood.
    view->setFields("not-my-password", "brand-new-1", "brand-new-1");
    view->save();
    ASSERT_TRUE(waitFor([&] { return view->status() == "Refused: Wrong password."; }))
        << view->status().toStdString();
    view->setFields(kPassword, "brand-new-1", "brand-new-1");
    view->save();
    ASSERT_TRUE(waitFor([&] { return view->status() == "Your password has been changed."; }));
    auto* again = peerGuest("Other");
    again->close();
    // This peer is built by hand because it has to log in with the new password, which peerMember
    // has no argument for. Putting it in m_peers gives it the same owner as the other peers.
    m_peers.push_back(std::make_unique<TestChatClient>(m_server.rtmpUrl()));
    ASSERT_TRUE(m_peers.back()->open());
    EXPECT_TRUE(m_peers.back()->loginMember("alice", "brand-new-1"));
}

TEST_F(SettingsE2E, TemplateEditedLiveThenSavedForNewVisitors) {
    loginAsMember("admin");
    tab()->refresh();
    TemplateView* editor = tab()->view<TemplateView>();
    auto* skin = SkinPreferences::getInstance();
    ASSERT_TRUE(tab()->open("TemplateView"));
    const QVariant before = skin->value("webcamColor1");
    ASSERT_TRUE(editor->setEntry("webcamColor1", "#ff0000"));
    EXPECT_EQ(skin->value("webcamColor1"), 0xFF0000u); // the screens follow at once
    EXPECT_TRUE(editor->isModified());
    editor->revert();
    EXPECT_EQ(skin->value("webcamColor1"), before);
    // "#red" is not a hexadecimal colour, so the entry is refused and setEntry() returns false.
    EXPECT_FALSE(editor->setEntry("webcamColor1", "#red"));
    ASSERT_TRUE(editor->setEntry("webcamColor1", "#00ff00"));
    editor->save();
    ASSERT_TRUE(waitFor([&] { return editor->status().startsWith("Saved"); }));
    EXPECT_FALSE(editor->isModified());
    auto* visitor = peerGuest("Visitor");
    const QString text = visitor->call(protocol::DataService::GET_STARTUP_SETTINGS, {Value::null()})
                             .map()
                             .value("template")
                             .toString();
    // The colour is stored as a plain number: #00ff00 is 0x00FF00, that is 255 * 256 = 65280. It
    // is read from the startup settings of a guest who connected after the save.
    EXPECT_TRUE(text.contains("\"webcamColor1\":65280")) << text.toStdString();
}

TEST_F(SettingsE2E, UserSearchAndMoveToAGroup) {
    loginAsMember("admin");
    tab()->refresh();
    UsersView* users = tab()->view<UsersView>();
    ASSERT_TRUE(tab()->open("UsersView"));
    users->setSearch("bo");
    users->search();
    ASSERT_TRUE(waitFor([&] { return !users->records().isEmpty(); }));
    EXPECT_EQ(users->records().first().toMap().value("text"), "bob · Members");
    users->setSelectedIndex(0);
    users->moveSelectedTo("Moderators");
    // The list may be empty for a moment while it is fetched again. value(0) then gives an empty
    // variant and the wait goes on, where first() would need a non-empty list.
    ASSERT_TRUE(
        waitFor([&] { return users->records().value(0).toMap().value("text") == "bob · Moderators"; }));
}

TEST_F(SettingsE2E, ProfileSavedAndAVideoAvatarRecordedFromTheTestPattern) {
    loginAsMember("alice");
    tab()->refresh();
    auto* bob = peerMember("bob");
    ProfileView* profile = tab()->view<ProfileView>();
    ASSERT_TRUE(tab()->open("ProfileView"));
    ASSERT_TRUE(waitFor([&] { return profile->recordingEnabled() && profile->countdownText() == "0:10"; }));
    ASSERT_TRUE(waitFor([&] { return !profile->predefinedAvatars().isEmpty(); }));
    // The demo profile's predefined avatar is shown; the editor keeps it when left alone.
    EXPECT_EQ(profile->avatarKind(), 3);
    profile->setProperty("city", "Graz");
    profile->setProperty("gender", -1);
    profile->save();
    ASSERT_TRUE(waitFor([&] { return profile->status() == "Saved."; }));
    ASSERT_TRUE(bob->waitEvent(Ev::NOTIFICATION_USER_PROFILE_CHANGED));
    const qint32 me = Options::getInstance()->userId();
    const QString stored = m_server.store().users().profile(me);
    EXPECT_TRUE(stored.contains("\"city\":\"Graz\"")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("\"avatarType\":3")) << stored.toStdString();

    // Record about a second and a half of the test pattern, then stop: the camera, shared with the
    // room's webcam, has its own mode back.
    media::Camera* camera = CameraManager::getInstance()->camera();
    ASSERT_TRUE(camera);
    // Only the quality has to be remembered, since the size and the frame rate are compared below
    // with fixed values, 320x240 at 30.
    const int quality = camera->quality();
    profile->startRecording();
    ASSERT_TRUE(profile->isRecording());
    EXPECT_EQ(camera->fps(), 15) << "the avatar's mode while recording";
    // qWait keeps the event loop running, so recording goes on during the wait. At 15 frames a
    // second, 1.5 seconds give about 22 frames, well above the 5 decoded pictures asked for below.
    QTest::qWait(1500);
    profile->stopRecording();
    EXPECT_FALSE(profile->isRecording());
    EXPECT_EQ(QSize(camera->width(), camera->height()), QSize(320, 240));
    EXPECT_EQ(camera->fps(), 30);
    EXPECT_EQ(camera->quality(), quality);
    EXPECT_FALSE(camera->isCapturing());
    EXPECT_TRUE(profile->isRecorded());
    EXPECT_EQ(profile->countdownText(), "0:10");
    const QString address =
        m_server.webBase() + "/static/videoavatar/videoavatar" + QString::number(me) + ".flv";
    ASSERT_TRUE(waitFor([&] { return profile->preview().startsWith(address + "?rnd="); }));
    // The web server serves the recorded file: an FLV with video tags of the test pattern's size.
    QNetworkAccessManager http;
    QByteArray body;
    // The outer wait asks for the file again until a reply without error brings more than 1000
    // bytes, since the file may not be complete at the first try; the inner one waits for a single
    // reply. Reading r->error() after deleteLater() works because the object is deleted only once
    // control is back in the event loop.
    ASSERT_TRUE(waitFor([&] {
        QNetworkReply* r = http.get(QNetworkRequest(QUrl(address)));
        if (!waitFor([&] { return r->isFinished(); }))
            return false;
        body = r->readAll();
        r->deleteLater();
        return r->error() == QNetworkReply::NoError && body.size() > 1000;
    })) << body.size();
    // The file holds the test pattern: decoded pictures carry its frame counter, counting up.
    flv::FlvReader::File file;
    ASSERT_TRUE(flv::FlvReader::readAll(body, file));
    media::VideoDecoder decoder;
    QList<quint32> counters;
    for (const flv::FlvTag& tag : file.tags) {
        if (tag.type != flv::TagType::Video)
            continue;
        // One tag can yield no picture, one or several, hence the inner loop. A picture whose
        // stamp cannot be read is left out and does not fail the test.
        for (const media::DecodedVideoFrame& f : decoder.decode(tag.timestamp, tag.data))
            if (const auto stamp = media::TestPattern::readStamp(f.y(), f.width, f.height, f.width))
                counters.append(stamp->counter);
    }
    // This has to stop the test, since first() and last() below need a non-empty list.
    ASSERT_GE(counters.size(), 5) << "decoded " << counters.size();
    // Sorted order alone would also accept a frozen picture: counters 7, 7, 7 are sorted, but the
    // last is not greater than the first. Only both checks together show that the pattern moved
    // on.
    EXPECT_TRUE(std::is_sorted(counters.begin(), counters.end()));
    EXPECT_GT(counters.last(), counters.first());

    // Saved with the recorded-video option, the profile names the recorded file.
    profile->setAvatarKind(4);
    profile->save();
    // The wait looks at the store and not at the status, which may still read "Saved." from the
    // first save.
    ASSERT_TRUE(waitFor([&] { return m_server.store().users().profile(me).contains("videoavatar"); }));
    EXPECT_TRUE(m_server.store().users().profile(me).contains("\"avatarType\":4"));
}

TEST_F(SettingsE2E, SmiliesAddedFromAnUploadedPictureRenamedAndRemoved) {
    loginAsMember("admin");
    tab()->refresh();
    EmoticonsView* view = tab()->view<EmoticonsView>();
    ASSERT_TRUE(tab()->open("EmoticonsView"));
    // Everything below counts from this number. A new smiley is added at the end, so its row index
    // equals the old count: with 12 smilies before, the new one is row 12 of 13.
    const int before = view->records().size();
    ASSERT_GT(before, 0);
    // A small PNG made here, uploaded as the new smiley's picture.
    const QString png = m_dir.path() + "/party.png";
    QImage(16, 16, QImage::Format_RGB32).save(png);
    view->setCode(":party:");
    // Storage that cannot take the picture (a file where its folder should be): the server's
    // reason is shown and no smiley is added.
    const QString images = m_server.store().dataDir() + "/images";
    ASSERT_TRUE(QDir(images).removeRecursively());
    // Opening for writing creates an empty file under the folder's name. The temporary QFile
    // closes it again at the end of the statement, so it can be removed later.
    ASSERT_TRUE(QFile(images).open(QIODevice::WriteOnly));
    view->addFromFile(png);
    ASSERT_TRUE(waitFor([&] {
        return view->status() == "The server could not save the file. Try again later.";
    })) << view->status().toStdString();
    EXPECT_EQ(view->records().size(), before);
    ASSERT_TRUE(QFile::remove(images) && QDir().mkpath(images));
    // The code is not set again: the form must have kept ":party:" through the failed upload.
    view->addFromFile(png);
    ASSERT_TRUE(waitFor([&] { return view->records().size() == before + 1; }))
        << view->status().toStdString();
    EXPECT_EQ(view->records().last().toMap().value("code"), ":party:");
    EXPECT_EQ(SmiliesManager::getInstance()->smilies().last().text(), ":party:");
    view->setSelectedIndex(before);
    view->setCode(":fiesta:");
    view->changeSelected();
    ASSERT_TRUE(waitFor([&] { return view->status() == "Code changed."; }));
    EXPECT_EQ(view->records().last().toMap().value("code"), ":fiesta:");
    view->setSelectedIndex(before);
    view->removeSelected();
    ASSERT_TRUE(waitFor([&] { return view->records().size() == before; }));
    QStringList codes;
    for (const QVariant& s : m_server.store().content().smilies())
        codes << s.toMap().value("text").toString();
    EXPECT_FALSE(codes.contains(":fiesta:"));
}

// A member's palette follows the administrator's smiley changes while he stays logged in.
TEST_F(SettingsE2E, OthersPalettesFollowSmileyChangesWithoutANewLogin) {
    loginAsMember("alice");
    auto* palette = SmiliesManager::getInstance();
    // Takes the codes from the palette at each call, so the waits below see every change made to
    // it.
    const auto codes = [palette] {
        QStringList out;
        for (const Smiley& s : palette->smilies())
            out << s.text();
        return out;
    };
    const int before = palette->smilies().size();
    auto* admin = peerMember("admin");
    namespace D = protocol::DataService;
    ASSERT_TRUE(admin->call(D::ADD_SMILEY, {Value::string(":party:"), Value::string("party.gif")}).ok);
    ASSERT_TRUE(waitFor([&] { return codes().contains(":party:"); }));
    EXPECT_EQ(palette->smilies().size(), before + 1);
    EXPECT_TRUE(palette->smilies().last().imageUrl().endsWith("party.gif"));
    ASSERT_TRUE(admin->call(D::CHANGE_SMILEY, {Value::string(":party:"), Value::string(":fiesta:")}).ok);
    // Both halves are needed: the new code must appear and the old one must go, so a change that
    // merely added a second smiley would not pass.
    ASSERT_TRUE(waitFor([&] { return codes().contains(":fiesta:") && !codes().contains(":party:"); }));
    ASSERT_TRUE(admin->call(D::REMOVE_SMILEY, {Value::string(":fiesta:")}).ok);
    ASSERT_TRUE(waitFor([&] { return !codes().contains(":fiesta:"); }));
    EXPECT_EQ(palette->smilies().size(), before);
}

TEST_F(SettingsE2E, AdvertsFormKeepsTheCommonSettingsAndStoresTheList) {
    loginAsMember("admin");
    tab()->refresh();
    AdvertsView* view = tab()->view<AdvertsView>();
    ASSERT_TRUE(tab()->open("AdvertsView"));
    ASSERT_TRUE(waitFor([&] { return view->isLoaded(); }));
    // These two settings are left unsaved on purpose. They must still be there after the
    // new-advert form has been left once by cancelling and once by confirming.
    view->setFlag("adverts_enabled", true);
    view->setValue("adverts_change_seconds", "30");
    // Leaving the new-advert form by either button returns with the common settings as they were.
    view->createButton();
    EXPECT_EQ(view->currentState(), "create");
    view->setNewAdvert("Visit us", "javascript:alert(1)");
    view->confirmCreate();
    EXPECT_EQ(view->currentState(), "create") << "a link that is not http(s) is refused";
    view->cancelCreate();
    EXPECT_EQ(view->currentState(), "adverts");
    EXPECT_TRUE(view->adverts().isEmpty());
    view->createButton();
    view->setNewAdvert("Visit us", "https://example.org/");
    view->confirmCreate();
    EXPECT_EQ(view->currentState(), "adverts");
    EXPECT_EQ(view->text("adverts_change_seconds"), "30");
    EXPECT_TRUE(view->flag("adverts_enabled"));
    view->save();
    ASSERT_TRUE(waitFor([&] { return view->status() == "Saved."; }));
    auto& options = m_server.store().options();
    EXPECT_EQ(options.text("adverts_enabled"), "1");
    // The adverts are stored as one JSON text inside an option and compared letter for letter, so
    // the order of the keys, link before text, and the compact form count too. A single entry also
    // shows that the refused advert left nothing behind.
    EXPECT_EQ(options.text("adverts"), "[{\"link\":\"https://example.org/\",\"text\":\"Visit us\"}]");
}

} // namespace
