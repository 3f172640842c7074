/*
 * Exercises the value types and small services under the client: the manual clock, date
 * arithmetic, client settings, the local cache, preference stores, options and the configuration
 * file. The fixture clears the shared singletons around each test, so a test sets up just the
 * state it needs. Many tests walk a table of loose or damaged inputs and compare the result with a
 * fixed answer. Time is taken from a manual clock where the result depends on it.
 */
#include "ClientTestSupport.h"

#include "chat/client/ClientSettings.h"
#include "chat/client/LocalCache.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "preloader/Config.h"
#include "util/DateUtil.h"
#include "util/DateUtils.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo;

namespace {

// Resets on both sides of a test: before, so leftovers from other suites do not matter, and after,
// so none are left behind.
class CoreTypesTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetClientCore(); }
    void TearDown() override {
        test::resetClientCore();
        // A test may have pointed the stores at a temporary directory, which is already deleted
        // when TearDown runs.
        LocalPreferenceStore::setStorageDirectory({});
    }
};

// Months count from 1 here, unlike the month field of the records given to DateUtil::getDate.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

TEST_F(CoreTypesTest, ManualClockFiresDueTimersInTimeOrder) {
    // Constructing the clock is enough to make it the current time source, which the next line
    // confirms.
    ManualTimeSource clock(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(TimeSource::instance(), &clock);
    QObject owner;
    QStringList fired;
    auto make = [&](const QString& name, int interval, bool single) {
        Timer* t = TimeSource::instance()->createTimer(&owner);
        t->setSingleShot(single);
        // The name is captured by value because the slot runs after make() has returned; the list
        // and the clock outlive the calls and are taken by reference.
        QObject::connect(t, &Timer::timeout, &owner, [&, name] {
            // Records the clock's reading at the moment of firing, which shows that it stands at
            // each timer's due time and not yet at the end of the advance.
            fired << QStringLiteral("%1@%2").arg(name).arg(clock.now().time().toString("ss.zzz"));
        });
        t->start(interval);
        return t;
    };
    make("every3s", 3000, false);
    Timer* once = make("once5s", 5000, true);
    Timer* doomed = make("doomed", 1000, true);
    // Deleted before it is due, so it must neither fire nor count: the next timeout is 3000 ms,
    // not 1000.
    delete doomed;
    EXPECT_EQ(clock.nextTimeout(), 3000);
    // One jump over three due times: 3 s, 5 s and 6 s, with the repeating timer rearmed within the
    // same advance.
    clock.advance(6000);
    EXPECT_EQ(fired, (QStringList{"every3s@03.000", "once5s@05.000", "every3s@06.000"}));
    EXPECT_FALSE(once->isActive());
    once->start(); // restarts with its last interval
    // The restart at 6 s makes the single shot due at 11 s. This stops at 10.999 s, so only the
    // repeating timer adds an entry.
    clock.advance(4999);
    EXPECT_EQ(fired.size(), 4); // every3s at 9 s
    clock.advance(1);
    EXPECT_EQ(fired.last(), "once5s@11.000");
    EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 1, 1), QTime(0, 0, 11), Qt::UTC));
}

// Days that a month lacks run over into the next one, where QDate::addMonths would stop at the
// month's last day.
TEST_F(CoreTypesTest, DateAddCarriesLikeTheCalendar) {
    struct Case {
        QString unit;
        qint64 amount;
        QDateTime from, expected;
    };
    // One month after 31 January 2011 is 31 February; that month has 28 days, so the 3 left over
    // give 3 March. In the same way 29 February 2012 plus a year becomes 1 March 2013. An unknown
    // unit leaves the date as it was.
    const QList<Case> cases = {
        {DateUtils::MINUTES, 1, local(2012, 12, 31, 23, 59), local(2013, 1, 1, 0, 0)},
        {DateUtils::MONTH, 1, local(2011, 1, 31), local(2011, 3, 3)},
        {DateUtils::DAY_OF_MONTH, -1, local(2012, 3, 1), local(2012, 2, 29)},
        {DateUtils::WEEK, 2, local(2013, 5, 5), local(2013, 5, 19)},
        {DateUtils::YEAR, 1, local(2012, 2, 29), local(2013, 3, 1)},
        {DateUtils::MONTH, -13, local(2013, 1, 15), local(2011, 12, 15)},
        {DateUtils::HOURS, 25, local(2013, 5, 5, 10), local(2013, 5, 6, 11)},
        {DateUtils::SECONDS, 61, local(2013, 5, 5, 10, 59, 59), local(2013, 5, 5, 11, 1, 0)},
        {DateUtils::MILLISECONDS, 1500, local(2013, 5, 5, 10, 0, 59, 600), local(2013, 5, 5, 10, 1, 1, 100)},
        {"fortnight", 3, local(2013, 5, 5, 10), local(2013, 5, 5, 10)},
    };
    for (const Case& c : cases) {
        const QDateTime original = c.from;
        EXPECT_EQ(DateUtils::dateAdd(c.unit, c.amount, c.from), c.expected)
            << c.unit.toStdString() << " " << c.amount << " from " << c.from.toString().toStdString();
        EXPECT_EQ(c.from, original) << "the given date must stay unchanged";
    }
}

TEST_F(CoreTypesTest, GetDateBuildsALocalDateWithTheClockMilliseconds) {
    // Today is 31 January: a record for 5 May must not be bent by today's month length.
    ManualTimeSource clock(local(2024, 1, 31, 8, 0, 0, 456));
    EXPECT_FALSE(DateUtil::getDate(QVariant()).isValid());
    // Text is refused even when it looks like a date; only a record or a date value is converted.
    EXPECT_FALSE(DateUtil::getDate(QVariant("2013-05-05")).isValid());
    // The month counts from 0, so 4 is May, while the day counts from 1. The record has no
    // milliseconds.
    const QVariantMap record{{"fullYear", 2013}, {"month", 4},    {"date", 5},
                             {"hours", 10},      {"minutes", 20}, {"seconds", 30}};
    // The milliseconds come from the clock's 456. The ready-made date below gets them too, in
    // place of its own 1 ms.
    EXPECT_EQ(DateUtil::getDate(record), local(2013, 5, 5, 10, 20, 30, 456));
    // A date value (as AMF dates decode) is taken as it stands.
    EXPECT_EQ(DateUtil::getDate(QVariant(local(2013, 5, 5, 10, 20, 30, 1))),
              local(2013, 5, 5, 10, 20, 30, 456));
}

TEST_F(CoreTypesTest, ClientSettingsFromRecordsAndTheirJsonForm) {
    // Set before any settings are built, because the rows that fall back take 16 as their font
    // size.
    Options::getInstance()->setDefaultFontSize(16);
    struct Case {
        const char* name;
        QVariant settings;
        QString fontColor;
        int fontSize;
        bool fontBold;
        int whoCanViewWebcam;
    };
    // The whoCanViewWebcam key decides whether a record counts at all. Without it the given color
    // ff0000 and size 30 are ignored in favour of the defaults. With it the record is used as it
    // is, so a missing color reads as empty and a missing size as 0. Numbers given as text, such
    // as "12", are converted.
    const QList<Case> cases = {
        // Without stored settings the font is the site's default size, not bold.
        {"none", QVariant(), "000000", 16, false, -1},
        {"without whoCanViewWebcam", QVariantMap{{"fontColor", "ff0000"}, {"fontSize", 30}}, "000000", 16,
         false, -1},
        {"with whoCanViewWebcam, no fontSize", QVariantMap{{"whoCanViewWebcam", -2}}, "", 0, false, -2},
        {"JSON text", R"({"whoCanViewWebcam":"7","fontColor":"0x00ff00","fontSize":"12","fontBold":true})",
         "0x00ff00", 12, true, 7},
        {"broken JSON", "{whoCanViewWebcam", "000000", 16, false, -1},
    };
    for (const Case& c : cases) {
        ClientSettings s(c.settings);
        EXPECT_EQ(s.fontColor(), c.fontColor) << c.name;
        EXPECT_EQ(s.fontSize(), c.fontSize) << c.name;
        EXPECT_EQ(s.fontBold(), c.fontBold) << c.name;
        EXPECT_EQ(s.whoCanViewWebcam(), c.whoCanViewWebcam) << c.name;
        EXPECT_DOUBLE_EQ(s.userRollOverInfoAlpha(), 0.7) << c.name;
    }
    ClientSettings s(R"({"whoCanViewWebcam":-1,"fontColor":"0x00FF00"})");
    // The color is stored as text; the numeric form reads it as hexadecimal, with the 0x prefix
    // and capital letters accepted.
    EXPECT_EQ(s.fontColorValue(), 0x00ff00u);

    const QJsonObject json = QJsonDocument::fromJson(s.toJson().toUtf8()).object();
    // Together with the list of 13 names below, the size check also catches an extra key, not just
    // a missing one.
    EXPECT_EQ(json.size(), 13);
    for (const char* key :
         {"fontColor", "fontSize", "fontBold", "fontItalic", "fontUnderScore", "userRollOverInfoAlpha",
          "enableSoundAlerts", "displayWebcamStatus", "allowOthersInviteToWebcam", "allowOthersInviteToRoom",
          "allowUsersToViewWebcamWithoutPermission", "whoCanViewWebcam", "whoCanSendPrivateMessage"})
        EXPECT_TRUE(json.contains(QLatin1String(key))) << key;
    EXPECT_EQ(ClientSettings(json.toVariantMap()).toJson(), s.toJson())
        << "the JSON form reads back the same";

    QSignalSpy spy(&s, &ClientSettings::clientSettingsEventFontSettingsChanged);
    // Bold was already off, yet this call counts towards the five signals: the setter signals
    // without comparing values.
    s.setFontBold(false);
    s.setFontSize(9);
    s.setFontColor("123456");
    s.setFontItalic(true);
    s.setFontUnderScore(true);
    EXPECT_EQ(spy.count(), 5);
    s.setEnableSoundAlerts(false);
    s.setWhoCanSendPrivateMessage(-3);
    EXPECT_EQ(spy.count(), 5) << "only the font fields raise the event";
}

// Clients are shared objects that others hold on to, so a second one with the same id must not
// replace the first. Rooms follow the opposite rule.
TEST_F(CoreTypesTest, LocalCacheKeepsTheFirstClientButTheLastRoom) {
    auto* cache = LocalCache::getInstance();
    auto first = QSharedPointer<ChatClient>::create(QVariantMap{{"id", 3}, {"login", "a"}});
    // The id is text here and a number above; both must lead to the same cache entry.
    auto second = QSharedPointer<ChatClient>::create(QVariantMap{{"id", "3"}, {"login", "b"}});
    EXPECT_EQ(cache->addChatClient(first), first);
    EXPECT_EQ(cache->addChatClient(second), first);
    EXPECT_EQ(cache->getChatClientById(3), first);
    // Updates the cached object in place: same pointer, new name, so holders see the change.
    EXPECT_EQ(ChatClient::updateOrCreate(QVariantMap{{"id", 3}, {"login", "c"}}), first);
    EXPECT_EQ(first->nickName(), "c");
    ChatClientError error;
    // A plain update never creates: an unknown id gives null and fills the error.
    EXPECT_TRUE(ChatClient::update(QVariantMap{{"id", 4}}, &error).isNull());
    EXPECT_EQ(error.message(), "Cannot find client to update");

    // The local client is not stored separately; it is found through the user id in Options.
    Options::getInstance()->setUserId(3);
    EXPECT_EQ(cache->getLocalChatClient(), first);

    auto roomA = QSharedPointer<ChatRoom>::create(QVariantMap{{"id", 9}});
    auto roomB = QSharedPointer<ChatRoom>::create(QVariantMap{{"id", 9}});
    // The null entry must be skipped, and of two rooms with id 9 the later one stays.
    cache->addChatRooms({roomA, roomB, nullptr});
    EXPECT_EQ(cache->getChatRoomById(9), roomB);

    auto image = QSharedPointer<QObject>::create();
    EXPECT_EQ(cache->addImage("http://x/a.png", image), image);
    EXPECT_EQ(cache->addImage("http://x/a.png", QSharedPointer<QObject>::create()), image);
    // Clears clients and rooms from the cache only; the shared pointers in this test keep their
    // objects alive.
    cache->reset();
    EXPECT_TRUE(cache->getChatClientById(3).isNull());
    EXPECT_TRUE(cache->getChatRoomById(9).isNull());
    EXPECT_EQ(cache->getImageByUrl("http://x/a.png"), image) << "images survive a reset";
    EXPECT_EQ(first->id(), 3) << "holders keep their clients";
}

TEST_F(CoreTypesTest, PreferenceStoresKeepTypesAcrossRestartsAndSurviveDamage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LocalPreferenceStore::setStorageDirectory(dir.path());
    auto* store = LocalPreferenceStore::getStore("tesk_chat");
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->contains("micIndex"));
    store->setValue("speakerLevel", 7 / 10.0);
    store->setValue("micIndex", 2);
    store->setValue("label", QStringLiteral("0.5"));
    // Nested maps are refused, and the refused key must not turn up after the reload either.
    EXPECT_FALSE(store->setValue("nested", QVariantMap{{"a", 1}}));
    EXPECT_FALSE(LocalPreferenceStore::getStore("banInfo")->contains("ban_token"));
    // Stands in for a restart: what was not flushed is gone, and the store has to be fetched again
    // because the earlier pointer no longer counts.
    LocalPreferenceStore::resetAll();
    EXPECT_FALSE(LocalPreferenceStore::getStore("tesk_chat")->contains("speakerLevel")) << "not flushed";

    store = LocalPreferenceStore::getStore("tesk_chat");
    store->setValue("speakerLevel", 0.7);
    store->setValue("micIndex", 2);
    store->setValue("label", QStringLiteral("0.5"));
    ASSERT_TRUE(store->flush());
    LocalPreferenceStore::resetAll();
    store = LocalPreferenceStore::getStore("tesk_chat");
    // The types must survive the file: 0.7 comes back as a double, while the text "0.5" stays text
    // although it looks like a number.
    EXPECT_EQ(store->value("speakerLevel").typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(store->value("speakerLevel").toDouble(), 0.7);
    EXPECT_EQ(VariantUtil::toInt(store->value("micIndex")), 2);
    EXPECT_EQ(store->value("label").typeId(), QMetaType::QString);
    EXPECT_FALSE(store->contains("nested"));

    // Malformed JSON, valid JSON whose root is not an object, and a 2 MiB file: each must load as
    // an empty store instead of failing.
    for (const QByteArray& damage :
         {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray(2 * 1024 * 1024, 'x')}) {
        QFile f(dir.path() + "/tesk_chat.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damage);
        f.close();
        // Without this the store already in memory would answer, and the damaged file would never
        // be read.
        LocalPreferenceStore::resetAll();
        EXPECT_TRUE(LocalPreferenceStore::getStore("tesk_chat")->values().isEmpty());
    }
    // The name becomes a file name in the storage directory, so path separators, dots and an empty
    // name get no store.
    for (const char* bad : {"../escape", "a/b", "", "dot.json"})
        EXPECT_EQ(LocalPreferenceStore::getStore(QString::fromLatin1(bad)), nullptr) << bad;
}

TEST_F(CoreTypesTest, OptionReadersConvertLooseValues) {
    struct Case {
        QVariant value;
        bool isOne, isTrue;
        int asInt;
    };
    // The readers differ on purpose-built edge values. "0" is true because any text that is not
    // empty counts, while the number 0 is false. "01" and true convert to 1 but are not "one".
    // Text that is no number, such as "yes", gives the fallback -9, and spaces around 12 are
    // ignored.
    const QList<Case> cases = {
        {"1", true, true, 1},     {1, true, true, 1},        {1.0, true, true, 1},
        {"0", false, true, 0},    {0, false, false, 0},      {"", false, false, -9},
        {"01", false, true, 1},   {true, false, true, 1},    {QVariant(), false, false, -9},
        {"yes", false, true, -9}, {" 12 ", false, true, 12},
    };
    Options* o = Options::getInstance();
    EXPECT_FALSE(o->optionIsTrue("anything")) << "an absent table reads as empty";
    for (const Case& c : cases) {
        QVariantMap table;
        // An invalid value stands for a missing key, so the table stays empty for that row.
        if (c.value.isValid())
            table["k"] = c.value;
        o->setAllOptions(table);
        const std::string what = c.value.toString().toStdString();
        EXPECT_EQ(o->optionIsOne("k"), c.isOne) << what;
        EXPECT_EQ(o->optionIsTrue("k"), c.isTrue) << what;
        EXPECT_EQ(o->optionInt("k", -9), c.asInt) << what;
    }
    QSignalSpy spy(o, &Options::allOptionsChanged);
    // Differs from the last table of the loop, so it signals; the identical table that follows
    // does not.
    o->setAllOptions(QVariantMap{{"a", 1}});
    o->setAllOptions(QVariantMap{{"a", 1}});
    EXPECT_EQ(spy.count(), 1) << "notify only on a real change";
}

TEST_F(CoreTypesTest, ConfigReadsConfigXmlOrKeepsTheDefaults) {
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its content is on disk before the caller
    // loads it.
    auto write = [&](const QString& name, const QByteArray& xml) {
        QFile f(dir.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        return f.fileName();
    };
    Config* c = Config::getInstance();
    // No config.xml exists yet: the returned path is empty and the default address stays.
    EXPECT_EQ(c->loadFromArguments({"brivo"}, dir.path()), QString());
    EXPECT_EQ(c->red5Address(), Config::DEFAULT_RED5_ADDRESS);

    write("config.xml", R"(<config version="1"><server address="http://h:81/server"/>)"
                        R"(<red5 address="rtmp://h:1940/brivo"/></config>)");
    // The directory in the second argument is searched when no --config is given; a path that is
    // not empty means a file was loaded.
    EXPECT_FALSE(c->loadFromArguments({"brivo"}, dir.path()).isEmpty());
    EXPECT_EQ(c->serverAddress(), "http://h:81/server");
    EXPECT_EQ(c->red5Address(), "rtmp://h:1940/brivo");

    // Secure addresses, and a CA file found beside config.xml.
    const QString secure =
        write("secure.xml", R"(<config version="1"><server address="https://h/server"/>)"
                            R"(<red5 address="rtmps://h/brivo"/><tls ca="ca.pem"/></config>)");
    EXPECT_EQ(c->loadFromArguments({"brivo", "--config", secure}), secure);
    EXPECT_EQ(c->serverAddress(), "https://h/server");
    EXPECT_EQ(c->red5Address(), "rtmps://h/brivo");
    // The relative name ca.pem is resolved against the directory of the configuration file that
    // names it.
    EXPECT_EQ(c->caFile(), dir.path() + "/ca.pem");
    // The test never writes ca.pem, so applying it has to fail.
    EXPECT_FALSE(c->applyTlsTrust()) << "an unreadable CA file trusts nothing more";
    write("config.xml", R"(<config version="1"><server address="http://h:81/server"/>)"
                        R"(<red5 address="rtmp://h:1940/brivo"/></config>)");
    // Clears the CA file left by the secure configuration before the plain one is loaded again.
    c->setCaFile({});
    EXPECT_FALSE(c->loadFromArguments({"brivo"}, dir.path()).isEmpty());

    const struct {
        const char* name;
        QByteArray xml;
    } bad[] = {
        {"wrong root", R"(<settings><red5 address="rtmp://x/brivo"/></settings>)"},
        {"not XML", "<config><red5"},
        {"red5 not rtmp", R"(<config version="1"><red5 address="http://x/brivo"/></config>)"},
        {"server not http", R"(<config version="1"><server address="file:///etc/passwd"/></config>)"},
    };
    // The addresses loaded last are the baseline: a rejected file must return an empty path and
    // leave them untouched.
    for (const auto& b : bad) {
        const QString path = write("bad.xml", b.xml);
        EXPECT_EQ(c->loadFromArguments({"brivo", "--config", path}), QString()) << b.name;
        EXPECT_EQ(c->red5Address(), "rtmp://h:1940/brivo") << b.name << ": values must stay";
    }
}

} // namespace

TEST(DateUtilTest, ServerTimesInTextBecomeLocalDateAndTimeWords) {
    const QDateTime end(QDate(2026, 12, 24), QTime(18, 50, 39), Qt::UTC);
    // The expected words are worked out in the machine's own zone, so the test holds wherever it
    // runs, even where the local date is already 25 December.
    const QDateTime local = end.toLocalTime();
    const QString said = DateUtil::withLocalTimes("You are banned until 2026-12-24T18:50:39Z.");
    EXPECT_TRUE(said.startsWith("You are banned until ")) << said.toStdString();
    EXPECT_TRUE(said.endsWith(".")) << said.toStdString();
    EXPECT_FALSE(said.contains("T18:50")) << said.toStdString();
    // The date words follow the default locale, so the expected text is built with the same one.
    EXPECT_TRUE(said.contains(QLocale().toString(local.date(), "dddd, d MMMM yyyy"))) << said.toStdString();
    EXPECT_TRUE(said.contains(" at " + local.time().toString("HH:mm"))) << said.toStdString();
    // Text without times, and what only looks like one, stays as it was.
    for (const char* kept : {"Wrong user name or password.", "code 2026-13-45T99:99 here", ""})
        EXPECT_EQ(DateUtil::withLocalTimes(kept), QString(kept));
}
