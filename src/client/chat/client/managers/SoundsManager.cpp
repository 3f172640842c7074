/*
 * Fetches sound files on demand, keeps them by name and hands them to the supplied output.
 * playSound() finds or loads an entry and passes it to start(), which plays a ready clip or counts
 * the request until the download ends. loaded() then decodes the file and starts the counted
 * plays. Looped sounds are timers that call playSound() again, so each repetition goes through the
 * same checks.
 */
#include "chat/client/managers/SoundsManager.h"

#include "chat/client/ClientSettings.h"
#include "chat/client/Options.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClient.h"
#include "util/TimeSource.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace brivo {

namespace {
// Notification sounds are a few seconds long; anything far larger is not one.
constexpr qint64 kMaxSoundFileBytes = 4 * 1024 * 1024;

// The local user's enableSoundAlerts; on while the client exposes no settings.
bool soundAlertsEnabled(const ChatClient& client) {
    if (const ClientSettings* settings = client.settings())
        return settings->enableSoundAlerts();
    return true;
}

} // namespace

SoundsManager::SoundsManager()
    : m_network(new QNetworkAccessManager(this)) {}

void SoundsManager::setOutput(Prepare prepare, Start start) {
    m_prepare = std::move(prepare);
    m_start = std::move(start);
}

void SoundsManager::setEnabledCheck(std::function<bool()> check) {
    m_enabledCheck = std::move(check);
}

// A check that was set replaces the whole default rule. Otherwise a current room is required,
// while a missing local client does not silence anything.
bool SoundsManager::enabled() const {
    if (m_enabledCheck)
        return m_enabledCheck();
    const auto room = RoomsManager::getInstance()->currentRoom();
    if (!room)
        return false;
    const auto local = ChatClient::getLocalChatClient();
    return !local || soundAlertsEnabled(*local);
}

bool SoundsManager::isLoading(const QString& fileName) const {
    const auto sound = m_sounds.value(fileName);
    return sound && sound->state == Sound::State::Loading;
}

void SoundsManager::playSound(const QString& fileName) {
    if (fileName.isEmpty() || !enabled())
        return;
    emit playRequested(fileName);
    if (!m_prepare || !m_start)
        return;
    const bool existed = m_sounds.contains(fileName);
    // The output was checked above, so by the time a download completes there has been a decoder
    // to give it to.
    if (!existed)
        m_sounds.insert(fileName, load(fileName));
    // start() returns true for a sound still loading, so a second request does not cause a second
    // download. A new entry that fails at once, for example on an invalid address, is not retried
    // in the same call.
    if (start(m_sounds.value(fileName), fileName) || !existed)
        return;
    // A kept copy that cannot start is fetched afresh, once.
    auto fresh = load(fileName);
    m_sounds.insert(fileName, fresh);
    start(fresh, fileName);
}

int SoundsManager::playLooped(const QString& fileName, int repeats) {
    if (fileName.isEmpty() || repeats < 1 || !enabled())
        return 0;
    playSound(fileName);
    const int handle = ++m_nextLoop;
    Timer* timer = TimeSource::instance()->createTimer(this);
    m_loops.insert(handle, timer);
    // The first play has already happened, hence the minus one. With repeats of 3, plays fall at
    // 0, 2 and 4 seconds, and the timeout at 6 seconds finds nothing left and ends the loop.
    auto left = std::make_shared<int>(std::min(repeats, kMaxLoops) - 1);
    connect(timer, &Timer::timeout, this, [this, handle, fileName, left] {
        // A timeout that arrives after the loop was stopped must not play again.
        if (!m_loops.contains(handle))
            return;
        if (*left <= 0) {
            stopLooped(handle);
            return;
        }
        --*left;
        playSound(fileName);
    });
    timer->start(kLoopIntervalMs);
    return handle;
}

void SoundsManager::stopLooped(int handle) {
    // take() removes the handle and gives null for an unknown one, which the cast passes on. The
    // timer is deleted later because this can run inside its own timeout signal.
    if (auto* timer = qobject_cast<Timer*>(m_loops.take(handle))) {
        timer->stop();
        timer->deleteLater();
    }
}

bool SoundsManager::start(const std::shared_ptr<Sound>& sound, const QString& fileName) {
    switch (sound->state) {
    case Sound::State::Loading:
        ++sound->pendingPlays; // starts as soon as it has arrived
        return true;
    case Sound::State::Failed:
        return false;
    case Sound::State::Ready:
        if (!m_start(sound->clip, fileName))
            return false;
        emit soundStarted(fileName);
        return true;
    }
    return false;
}

std::shared_ptr<SoundsManager::Sound> SoundsManager::load(const QString& fileName) {
    auto sound = std::make_shared<Sound>();
    const QUrl url(Options::getInstance()->serverAddress() + QStringLiteral("/sounds/") +
                   QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
    // No request is made, so finished() will never come for this entry and it has to be marked as
    // failed here.
    if (!url.isValid() || url.scheme().isEmpty()) {
        sound->state = Sound::State::Failed;
        return sound;
    }
    QNetworkReply* reply = m_network->get(QNetworkRequest(url));
    sound->reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total may be unknown or understated, so the bytes received are checked too. Aborting
        // finishes the reply with an error, and loaded() marks the sound as failed.
        if (received > kMaxSoundFileBytes || total > kMaxSoundFileBytes)
            reply->abort();
    });
    // The reply's callback must not keep the entry alive: if the entry has been replaced or
    // dropped, the late result is discarded.
    std::weak_ptr<Sound> weak = sound;
    connect(reply, &QNetworkReply::finished, this, [this, reply, weak, fileName] {
        reply->deleteLater();
        if (const auto s = weak.lock())
            loaded(fileName, s);
    });
    return sound;
}

void SoundsManager::loaded(const QString& fileName, const std::shared_ptr<Sound>& sound) {
    QNetworkReply* reply = sound->reply;
    sound->reply = nullptr;
    // The count is taken and cleared together, so requests made during a failed load are not
    // carried over.
    const int pending = std::exchange(sound->pendingPlays, 0);
    // Load errors are silent: the sound just does not play.
    if (!reply || reply->error() != QNetworkReply::NoError) {
        sound->state = Sound::State::Failed;
        return;
    }
    sound->clip = m_prepare(reply->readAll());
    sound->state = sound->clip ? Sound::State::Ready : Sound::State::Failed;
    // Three requests during the download give three starts now. The state test leaves out a clip
    // that could not be decoded.
    for (int i = 0; i < pending && sound->state == Sound::State::Ready; ++i)
        start(sound, fileName);
}

} // namespace brivo
