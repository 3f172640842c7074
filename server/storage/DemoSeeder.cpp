/*
 * Fills an empty store with starting data and copies the web files it refers to into the data
 * folder. seedBaseIfEmpty() creates only options, groups and one room, while seedIfEmpty() adds
 * more rooms, smilies, templates and accounts and prints their passwords. Both take an empty
 * groups table as the sign that nothing was seeded, so whichever runs first keeps the other from
 * adding rows. The rows are written in one transaction, and a failure leaves the table empty for
 * another try. Files are copied outside it, and existing ones are never overwritten.
 */
#include "server/storage/DemoSeeder.h"

#include "server/storage/ChatStore.h"
#include "server/storage/PasswordHash.h"
#include "server/storage/StorageLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace brivo::server {

namespace {

// Folders of the web tree that the demo fills: assets/<name> -> DATA_DIR/<name>.
const char* const kAssetFolders[] = {"images", "swf", "images-avatar", "images-common", "sounds"};

// The id is fixed and not left to the database, because the accounts and the ruling lists below
// name groups by these constants.
struct DemoGroup {
    qint64 id;
    const char* name;
    const char* color;
    const char* image;
    qint32 permissions;
    qint32 tabs;
};

constexpr qint32 kChatBasics = AllowUseChat | AllowSendMessage | AllowUseMic;
// The administrators' masks are plain numbers: 0x1FFFF sets the lowest 17 bits and 0x3FFF the
// lowest 14. A flag added above those bits is not granted to them until the mask is widened. The
// other groups are built from named flags.
const DemoGroup kGroups[] = {
    {DemoSeeder::kAdministrators, "Administrators", "cc0000", "group-admin.png", 0x1FFFF, 0x3FFF},
    {DemoSeeder::kModerators, "Moderators", "0066cc", "group-mod.png",
     kChatBasics | kRulingPermissionMask | AllowClearText | AllowGlobalMessages | AllowUseIP2C |
         AllowInvisibility | AllowWatchInvisible | AllowMutedSpeak,
     TabProfile | TabSettings | TabUsers | TabBannedIp | TabChangePassword | TabLogs},
    {DemoSeeder::kMembers, "Members", "339933", "group-member.png", kChatBasics | AllowChangeSettings,
     TabProfile | TabSettings | TabChangePassword},
    {DemoSeeder::kGuests, "Guests", "888888", "group-guest.png", kChatBasics | AllowChangeSettings,
     TabSettings},
};

struct DemoAccount {
    const char* login;
    qint64 group;
    const char* avatar;
};
const DemoAccount kAccounts[] = {
    {"admin", DemoSeeder::kAdministrators, "avatar-owl.png"},
    {"mod", DemoSeeder::kModerators, "avatar-fox.png"},
    {"alice", DemoSeeder::kMembers, "avatar-cat.png"},
    {"bob", DemoSeeder::kMembers, "avatar-dog.png"},
};

const char* const kSmilies[][2] = {
    {":)", "smile.gif"}, {":(", "sad.gif"},    {";)", "wink.gif"},
    {":D", "grin.gif"},  {":P", "tongue.gif"}, {":O", "surprised.gif"},
};

// Without the environment variable each call makes a new random password, so a caller must keep
// the result to both store and print it. With the variable set, all calls return the same value.
QString demoPassword() {
    const QString fromEnv = qEnvironmentVariable("BRIVO_DEMO_PASSWORD");
    return fromEnv.isEmpty() ? PasswordHash::randomHex(6) : fromEnv;
}

// Every key is written even when it has no value, with empty texts, zeros or JSON null; only the
// avatar differs between the demo accounts.
QString profileJson(const char* avatar) {
    QJsonObject p;
    p.insert(QStringLiteral("gender"), 0);
    p.insert(QStringLiteral("yearBirth"), 0);
    p.insert(QStringLiteral("country"), QString());
    p.insert(QStringLiteral("city"), QString());
    p.insert(QStringLiteral("maritalStatus"), QString());
    p.insert(QStringLiteral("aboutMe"), QString());
    p.insert(QStringLiteral("avatarType"), 3);
    p.insert(QStringLiteral("avatarUrl"), QString::fromLatin1(avatar));
    p.insert(QStringLiteral("setMood"), QString());
    p.insert(QStringLiteral("moodSetTime"), QJsonValue::Null);
    return QString::fromUtf8(QJsonDocument(p).toJson(QJsonDocument::Compact));
}

// Expects an empty groups table, since names and ids are unique there. It opens no transaction of
// its own, so a false result leaves the groups made so far to the caller's rollback.
bool seedGroups(ChatStore& store) {
    for (const DemoGroup& g : kGroups) {
        if (!store.groups().create(QString::fromLatin1(g.name), QString::fromLatin1(g.color),
                                   QString::fromLatin1(g.image), g.permissions, g.tabs, g.id))
            return false;
    }
    // Rules reference groups by foreign key, so they are set after all groups exist.
    // Administrators rule the three other groups, moderators rule members and guests, and no group
    // is set to rule its own members.
    return store.groups().setRuledGroupIds(
               DemoSeeder::kAdministrators,
               {DemoSeeder::kModerators, DemoSeeder::kMembers, DemoSeeder::kGuests}) &&
           store.groups().setRuledGroupIds(DemoSeeder::kModerators,
                                           {DemoSeeder::kMembers, DemoSeeder::kGuests});
}

// The room password goes in as given, under the "password" key of one room; the other rooms leave
// that key out.
bool seedRooms(ChatStore& store, const QString& roomPassword) {
    const QVariantMap rooms[] = {
        {{"name", "Lobby"},
         {"max_users", 100},
         {"icon_image", "room-lobby.png"},
         {"name_text_color", 0x1F4E79},
         {"room_info_text", "Everyone starts here."},
         {"welcome_message", "Welcome to the Lobby, %username%! Be kind and have fun."}},
        {{"name", "Music"},
         {"max_users", 50},
         {"icon_image", "room-music.png"},
         {"name_text_color", 0x7030A0},
         {"room_info_text", "Share what you are listening to."},
         {"welcome_message", "Hello %username%, tell us what is playing."}},
        {{"name", "Private lounge"},
         {"max_users", 20},
         {"icon_image", "room-lounge.png"},
         {"name_text_color", 0x833C0B},
         {"password", roomPassword},
         {"room_info_text", "Members only: the room has a password."},
         {"welcome_message", "Welcome to the lounge, %username%."}},
        {{"name", "Tiny room"},
         {"max_users", 2},
         {"icon_image", "room-tiny.png"},
         {"name_text_color", 0x375623},
         {"room_info_text", "Room for two."},
         {"welcome_message", "%username%, this room holds two people at most."}},
    };
    // The first room in the list becomes the default one, here the Lobby, so the order of the
    // array matters.
    std::optional<Id> first;
    for (const QVariantMap& r : rooms) {
        const auto id = store.rooms().create(r);
        if (!id)
            return false;
        if (!first)
            first = id;
    }
    // first holds a value here: the array is not empty, and a failed create() has already
    // returned.
    return store.rooms().setDefaultRoom(*first);
}

// Copies the plain files of one folder, without subfolders or symbolic links. A missing source
// folder counts as a failure, while a single file that cannot be copied is logged and the rest
// still go through.
bool copyFolder(const QString& from, const QString& to) {
    if (!QDir(from).exists())
        return false;
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    const QStringList files = QDir(from).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : files) {
        const QString target = QDir(to).filePath(name);
        // A file already in place is kept, so images changed on the server survive later starts.
        // It also means that a newer asset of the same name does not replace the old copy.
        if (QFile::exists(target))
            continue;
        if (!QFile::copy(QDir(from).filePath(name), target)) {
            qCWarning(lcDemoSeeder) << "cannot copy" << name << "to" << to;
            ok = false;
            continue;
        }
        // Copies of read-only checkouts stay writable for the server.
        QFile::setPermissions(target,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return ok;
}

} // namespace

// The first match wins: the environment variable, then the installed folder if it exists, then the
// path built into the program. The variable's folder is not checked here, so a wrong value shows
// up later as folders that cannot be copied.
QString DemoSeeder::defaultAssetsDir() {
    const QString fromEnv = qEnvironmentVariable("BRIVO_ASSETS_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // An installed server keeps them under its prefix's data folder.
    if (QCoreApplication::instance()) {
        // applicationDirPath() needs an application object, hence the test above. The folder is
        // looked up from the program's own location, so an installation can be moved as a whole.
        const QString installed =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(BRIVO_ASSETS_DIR_INSTALLED));
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
    return QStringLiteral(BRIVO_ASSETS_DIR_DEFAULT);
}

bool DemoSeeder::installAssets(const QString& assetsDir, const QString& dataDir) {
    const QString source = assetsDir.isEmpty() ? defaultAssetsDir() : assetsDir;
    bool ok = true;
    for (const char* folder : kAssetFolders) {
        const QString name = QString::fromLatin1(folder);
        // copyFolder() stands before ok on purpose: the other way round, && would skip all
        // remaining folders after the first failure.
        ok = copyFolder(QDir(source).filePath(name), QDir(dataDir).filePath(name)) && ok;
    }
    // This folder has no counterpart among the assets; it is only created, and a failure does not
    // change the result.
    QDir().mkpath(QDir(dataDir).filePath(QStringLiteral("videoavatar")));
    return ok;
}

// Builds the template as compact JSON text in the form that saveTemplate() accepts. Colours are
// written as hex here but end up as decimal numbers, so 0xFFFFFF becomes 16777215 in the text.
// QJsonObject sorts its keys, so the order of the calls below does not affect the output.
QString DemoSeeder::demoTemplate() {
    QJsonObject t;
    // Setting a key again replaces its value, so a key listed in two of the groups below would
    // keep the later one.
    auto set = [&t](const char* key, const QJsonValue& v) {
        t.insert(QLatin1String(key), v);
    };
    set("backgroundImage", QString());
    set("banner", QStringLiteral("banner.png"));
    set("preloader", QString());
    set("loaderImage", QString());
    for (const char* key :
         {"backgroundImageTransparency", "webcamPanelTransparency", "roomListTransparency",
          "commonChatPanelTransparency", "commonChatInputPanelTransparency", "commonChatInputTransparency",
          "privateChatPanelTransparency", "privateChatOutputTransparency", "privateChatInputTransparency",
          "privateChatInputPanelTransparency", "userListTransparency", "tabPanelTransparency",
          "windowTransparency"})
        set(key, 255);
    for (const char* key : {"commonChatPanelColor", "commonChatInputBGColor", "privateChatOutputBGColor",
                            "privateChatInputBGColor", "privateChatInputPanelBGColor", "tabPanelBodyColor",
                            "backgroundColor1", "backgroundColor2"})
        set(key, 0xFFFFFF);
    for (const char* key :
         {"backgroundRotation", "webcamRotation", "tabPanelRotation", "windowRotation", "userlistRotation",
          "roomslistRotation", "privateChatRotation", "userInfoRotation"})
        set(key, 90);
    for (const char* key :
         {"webcamRatio", "tabPanelRatio", "windowRatio", "userlistRatio", "roomslistRatio", "userInfoRatio"})
        set(key, 0.7);
    for (const char* key :
         {"webcamColor1", "webcamColor3", "tabPanelColor1", "tabPanelColor3", "windowColor1", "windowColor3",
          "userlistColor1", "userlistColor3", "userlistColor4", "roomslistColor4", "chatPanelColor1",
          "userInfoColor1", "userInfoColor3"})
        set(key, 0x93B5DB);
    for (const char* key :
         {"webcamColor2", "tabPanelColor2", "windowColor2", "userlistColor2", "userInfoColor2"})
        set(key, 0xBBD0E8);
    set("tabPanelBorderColor", 0xE0E0E0);
    set("listHoverColor", 0xCEDBEF);
    set("listSelectionColor", 0xA8C6EE);
    set("userlistSelectionColor", 0x6594D5);
    set("userlistRolloverColor", 0xCEDBEF);
    set("roomslistColor1", 0x94B6DB);
    set("roomslistColor2", 0xB9CCE1);
    set("roomslistColor3", 0xA1B8D0);
    set("roomslistSelectionColor", 0x6594D5);
    set("roomslistRolloverColor", 0xCEDBEF);
    set("privateChatColor1", 0x98B8DC);
    set("privateChatColor2", 0xE3ECF6);
    set("privateChatColorMinimizedButton", 0xCCCCCC);
    set("userInfoTransparancy", 0.7);
    set("moodTextInputColor", 0);
    return QString::fromUtf8(QJsonDocument(t).toJson(QJsonDocument::Compact));
}

// The minimum for a usable server: no accounts, smilies, template or files. True means that groups
// exist afterwards, whether they were made now or earlier.
bool DemoSeeder::seedBaseIfEmpty(ChatStore& store) {
    if (!store.isOpen())
        return false;
    if (!store.groups().all().isEmpty())
        return true;
    const bool ok = store.database().transaction([&] {
        if (!store.options().ensureDefaults() || !seedGroups(store))
            return false;
        const QVariantMap lobby{{"name", "Lobby"},
                                {"max_users", 100},
                                {"room_info_text", "Everyone starts here."},
                                {"welcome_message", "Welcome to the Lobby, %username%!"}};
        // The new room's id is needed to make it the default; without an id the lambda gives false
        // and the groups are rolled back as well.
        const auto id = store.rooms().create(lobby);
        return id && store.rooms().setDefaultRoom(*id);
    });
    if (!ok)
        qCWarning(lcDemoSeeder) << "cannot create the basic groups and room";
    return ok;
}

// Returns true only when the demo data was created by this call. False with *error untouched means
// that the store already had groups; false with a text in *error means a real failure. Callers
// have to tell the two apart by the text.
bool DemoSeeder::seedIfEmpty(ChatStore& store, QTextStream& out, const QString& assetsDir, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        qCWarning(lcDemoSeeder) << why;
        return false;
    };
    if (!store.isOpen())
        return fail(QStringLiteral("store is not open"));
    if (!store.groups().all().isEmpty()) {
        // A store that is already filled still gets asset files it lacks, for example ones added
        // since the last start. The result is ignored because nothing was seeded.
        installAssets(assetsDir, store.dataDir());
        return false;
    }
    struct Issued {
        QString what;
        QString password;
    };
    // Collected while the rows are written but printed only after the commit, so no password is
    // shown for an account that was rolled back.
    QList<Issued> issued;
    const QString roomPassword = demoPassword();
    const bool ok = store.database().transaction([&] {
        // Groups come before the accounts further down, because each user row references its group
        // by foreign key.
        if (!store.options().ensureDefaults() || !seedGroups(store) || !seedRooms(store, roomPassword))
            return false;
        issued.append({QStringLiteral("room \"Private lounge\""), roomPassword});
        for (const auto& s : kSmilies) {
            if (!store.content().addSmiley(QString::fromLatin1(s[0]), QString::fromLatin1(s[1])))
                return false;
        }
        // The dark template is kept as an earlier, inactive one; the light one is the site's look.
        QFile dark(QDir(assetsDir.isEmpty() ? defaultAssetsDir() : assetsDir)
                       .filePath(QStringLiteral("skins/dark.json")));
        // A missing dark template is skipped, but one that can be read and is then refused by
        // saveTemplate() fails the whole seeding. It is saved first because the template saved
        // last is the active one.
        if (dark.open(QIODevice::ReadOnly) &&
            !store.content().saveTemplate(QString::fromUtf8(dark.readAll())))
            return false;
        if (!store.content().saveTemplate(demoTemplate()))
            return false;
        for (const DemoAccount& a : kAccounts) {
            const QString password = demoPassword();
            const QString login = QString::fromLatin1(a.login);
            // The account is created from a digest of the password; the plain text goes no further
            // than the issued list. New user rows start as unverified, so the flag is set
            // separately just below.
            const auto id = store.users().create(login, PasswordHash::clientDigest(password),
                                                 login + QStringLiteral("@localhost"), a.group);
            if (!id || !store.users().setVerified(*id, true) ||
                !store.users().setProfile(*id, profileJson(a.avatar)))
                return false;
            issued.append({QStringLiteral("account %1").arg(login), password});
        }
        return true;
    });
    if (!ok)
        return fail(QStringLiteral("demo seeding failed"));
    // Runs after the commit, since copied files could not be rolled back with the rows. Missing
    // files are only logged and the call still reports success, because the next start tries to
    // copy them again.
    if (!installAssets(assetsDir, store.dataDir()))
        qCWarning(lcDemoSeeder) << "some demo files are missing from" << assetsDir;
    // Shown once, on the console of whoever seeded; never logged.
    if (qEnvironmentVariableIsEmpty("BRIVO_DEMO_PASSWORD")) {
        // Only random passwords are listed. One taken from the environment is already known to
        // whoever set it, so the other branch names the variable and not its value.
        out << "Demo data created. Passwords (shown only now):\n";
        for (const Issued& i : issued)
            out << "  " << i.what << ": " << i.password << "\n";
    } else {
        out << "Demo data created; every demo password is the value of BRIVO_DEMO_PASSWORD.\n";
    }
    // QTextStream buffers its output; flushing makes the passwords appear now and not when the
    // stream is destroyed.
    out.flush();
    return true;
}

} // namespace brivo::server
