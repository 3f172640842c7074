/*
 * Plays sounds through SoundsManager from a local web server into a mixer, and counts how often
 * each file is requested. The manager asks the enabled check, fetches the file by name, prepares
 * it as a clip and hands it to the start function, all of which the fixture supplies. The tests
 * turn on what is kept between plays: a good copy is reused, a bad one is fetched again at the
 * next play, and one play never causes an endless series of requests. The manager is a singleton
 * holding callbacks into the fixture, so it is renewed for each test and dropped in TearDown.
 */
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/Options.h"
#include "chat/client/SoundType.h"
#include "media/AudioMixer.h"
#include "media/SoundClips.h"

#include "TestSupport.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace brivo;
using brivo::media::AudioMixer;

namespace {

// Empty when the file can't be read, which SetUp turns into a clear failure.
QByteArray toneMp3() {
    QFile f(test::sourceDir() + "/tests/media/data/tone440_mono22k.mp3");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A web server whose /server/sounds/<name> answers from a table the test edits.
class SoundServer {
public:
    SoundServer() {
        m_server.route("/server/sounds/<arg>", [this](const QString& name) {
            // Counted before the lookup, so requests answered with 404 are counted as well.
            ++requests[name];
            if (!files.contains(name))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse("audio/mpeg", files.value(name));
        });
        // Port 0 lets the system pick a free one, so tests running side by side don't collide.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/server").arg(m_port); }

    QHash<QString, QByteArray> files;
    QHash<QString, int> requests;

private:
    QHttpServer m_server;
    int m_port = 0;
};

class SoundsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tone.isEmpty());
        // Set before the manager is created anew, so it can't start out with the address of an
        // earlier test's server.
        Options::getInstance()->setServerAddress(server.address());
        SoundsManager::resetInstance();
        sounds = SoundsManager::getInstance();
        // Both callbacks read the fixture's flags at the time of the call, so a test can change
        // its mind halfway.
        sounds->setEnabledCheck([this] { return enabled; });
        sounds->setOutput(&media::SoundClips::prepareMp3,
                          [this](const SoundsManager::Clip& clip, const QString& name) {
                              return failStarts ? false : media::SoundClips::start(&mixer, clip, name);
                          });
    }
    void TearDown() override { SoundsManager::resetInstance(); }

    QByteArray tone = toneMp3();
    SoundServer server;
    AudioMixer mixer{AudioMixer::Output::Manual};
    SoundsManager* sounds = nullptr;
    bool enabled = true;
    bool failStarts = false;
};

} // namespace

TEST_F(SoundsManagerTest, SoundAlertsOffFetchNothing) {
    enabled = false;
    server.files[SoundType::KICK] = tone;
    sounds->playSound(SoundType::KICK);
    // With alerts off the sound isn't even entered in the manager's list.
    EXPECT_EQ(sounds->soundCount(), 0);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(SoundsManagerTest, QuickRepeatsOverlapFromOneFetch) {
    server.files[SoundType::PUBLIC_MESSAGE_RECEIVED] = tone;
    sounds->playSound(SoundType::PUBLIC_MESSAGE_RECEIVED);
    // Asked for while the first fetch is still under way. It joins that fetch, and both plays
    // start when the copy arrives.
    sounds->playSound(SoundType::PUBLIC_MESSAGE_RECEIVED);
    ASSERT_TRUE(test::waitFor([&] { return mixer.startedLog().size() == 2; }));
    EXPECT_EQ(mixer.activeVoiceCount(), 2); // both play at once
    EXPECT_EQ(server.requests.value(SoundType::PUBLIC_MESSAGE_RECEIVED), 1);
    // Kept: a later play needs no fetch.
    sounds->playSound(SoundType::PUBLIC_MESSAGE_RECEIVED);
    // Checked without waiting: a kept copy starts within playSound.
    EXPECT_EQ(mixer.startedLog().size(), 3);
    EXPECT_EQ(server.requests.value(SoundType::PUBLIC_MESSAGE_RECEIVED), 1);
}

TEST_F(SoundsManagerTest, BrokenCopyIsFetchedAfreshOnce) {
    const QString name = SoundType::WELCOME_MESSAGE;
    server.files[name] = "not an mp3";
    QSignalSpy started(sounds, &SoundsManager::soundStarted);
    sounds->playSound(name);
    ASSERT_TRUE(test::waitFor([&] { return !sounds->isLoading(name); }));
    EXPECT_EQ(server.requests.value(name), 1);
    EXPECT_EQ(started.count(), 0);
    // The entry stays although its copy is useless, and the play that found it so doesn't ask
    // again.
    EXPECT_TRUE(sounds->hasSound(name));

    server.files[name] = tone; // fixed on the server
    sounds->playSound(name);
    ASSERT_TRUE(test::waitFor([&] { return started.count() == 1; }));
    // The second play finds the broken copy and replaces it, so two plays cost two requests and
    // make one start.
    EXPECT_EQ(server.requests.value(name), 2);
    EXPECT_EQ(mixer.startedLog(), QStringList({name}));
}

TEST_F(SoundsManagerTest, MissingFileIsSilentAndNotRetriedWithinACall) {
    QSignalSpy started(sounds, &SoundsManager::soundStarted);
    sounds->playSound(SoundType::BAN); // 404
    ASSERT_TRUE(test::waitFor([&] { return server.requests.value(SoundType::BAN) == 1; }));
    // A start that fails on a ready copy refetches once, and that fresh copy is not retried.
    server.files[SoundType::KICK] = tone;
    sounds->playSound(SoundType::KICK);
    ASSERT_TRUE(test::waitFor([&] { return started.count() == 1; }));
    // From here on a start fails even with a good copy. The play finds the kept copy, can't start
    // it and fetches once more, making two requests. The fresh copy fails too and ends the
    // attempt; a third request would mean a loop.
    failStarts = true;
    sounds->playSound(SoundType::KICK);
    ASSERT_TRUE(test::waitFor([&] { return !sounds->isLoading(SoundType::KICK); }));
    EXPECT_EQ(server.requests.value(SoundType::KICK), 2);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(server.requests.value(SoundType::BAN), 1);
}
