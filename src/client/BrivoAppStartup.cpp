#include "BrivoAppStartup.h"

#include "ClientLog.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/SkinPreferences.h"
#include "chat/client/managers/InfoMessagesManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/OutputVolume.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SiteChangesManager.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "preloader/Config.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"

#include <QLocale>
#include <algorithm>

namespace brivo {

namespace {
const QString BAN_TOKEN = QStringLiteral("ban_token");
const QString SPEAKER_LEVEL = QStringLiteral("speakerLevel");
constexpr qint32 FALLBACK_FONT_SIZE = 16;
constexpr qint64 kHourMs = 3600 * 1000;
} // namespace

QStringList BrivoAppStartup::sessionEventTypes() {
    return {ServerEvent::NOTIFICATION_USER_KICKED,   ServerEvent::NOTIFICATION_USER_DELETED,
            ServerEvent::NOTIFICATION_USER_BANNED,   ServerEvent::NOTIFICATION_USER_LOGGED_OUT,
            ServerEvent::MESSAGE_GLOBAL_PRIVATE,     ServerEvent::NOTIFICATION_USER_TIMED_OUT,
            ServerEvent::NOTIFICATION_INVITE_WEBCAM, ServerEvent::NOTIFICATION_INVITE_ROOM};
}

BrivoAppStartup::BrivoAppStartup(QObject* parent)
    : QObject(parent) {}

void BrivoAppStartup::start(QObject* rootDisplayObject, const std::function<void()>& createStreamManager) {
    if (m_started)
        return;
    m_started = true;

    // 1. The stored speaker level.
    if (auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT);
        store && store->contains(SPEAKER_LEVEL))
        OutputVolume::getInstance()->setVolume(VariantUtil::toDouble(store->value(SPEAKER_LEVEL), 1.0));

    // 2. The login manager's events are the session shell's to connect; make sure it exists.
    LoginManager::getInstance();

    // 3. Session-wide server events; time-outs at priority 2.
    auto* events = ServerEventsManager::getInstance();
    for (const QString& type : sessionEventTypes()) {
        const int priority = type == ServerEvent::NOTIFICATION_USER_TIMED_OUT ? 2 : 0;
        events->subscribe(
            type, this, [this](ServerEvent& e) { emit sessionServerEvent(&e); }, priority);
    }

    // Administration changes made while the session runs.
    SiteChangesManager::getInstance();

    // 4. Appearance back to its defaults.
    SkinPreferences::getInstance()->reset();

    // 5. Addresses and the root screen.
    Options* options = Options::getInstance();
    options->setServerAddress(Config::getInstance()->serverAddress());
    options->setRealtimeMode(2);
    options->setRealtimeRed5(Config::getInstance()->red5Address());
    options->setRootDisplayObject(rootDisplayObject);

    // 6. The media layer subscribes to the connection before it opens.
    if (createStreamManager)
        createStreamManager();

    // 7. The command connection.
    Red5CommandNetConnectionManager::getInstance()->initialize();

    // 8. Start-up settings with the stored ban token (null when none was ever stored); the
    // connection holds the request until it is established.
    QVariant banToken;
    if (auto* ban = LocalPreferenceStore::getStore(LocalPreferenceStore::BAN_INFO);
        ban && ban->contains(BAN_TOKEN))
        banToken = ban->value(BAN_TOKEN);
    DataRed5Service(this, [this](const QVariant& reply) {
        handleStartupReply(reply);
    }).getStartupSettings(banToken);
}

void BrivoAppStartup::setBanned(bool banned, const QDateTime& until) {
    const QDateTime end = banned ? until : QDateTime();
    if (m_isBanned == banned && m_bannedUntil == end)
        return;
    m_isBanned = banned;
    m_bannedUntil = end;
    emit isBannedChanged();
    scheduleBanEnd();
}

void BrivoAppStartup::scheduleBanEnd() {
    // A timer of the clock in use now (tests change clocks), made for each wait.
    if (m_banEnd) {
        m_banEnd->stop();
        m_banEnd->deleteLater();
        m_banEnd = nullptr;
    }
    if (!m_isBanned || !m_bannedUntil.isValid())
        return;
    const qint64 left = TimeSource::instance()->now().msecsTo(m_bannedUntil);
    if (left <= 0) {
        setBanned(false);
        return;
    }
    m_banEnd = TimeSource::instance()->createTimer(this);
    m_banEnd->setSingleShot(true);
    connect(m_banEnd, &Timer::timeout, this, &BrivoAppStartup::scheduleBanEnd);
    // A long ban is looked at again every hour: a timer's interval is an int.
    m_banEnd->start(int(std::min<qint64>(left, kHourMs)));
}

QString BrivoAppStartup::bannedUntilText() const {
    if (!m_isBanned || !m_bannedUntil.isValid())
        return {};
    const QDateTime local = m_bannedUntil.toLocalTime();
    const QString time = QLocale().toString(local.time(), QLocale::ShortFormat);
    if (local.date() == TimeSource::instance()->now().toLocalTime().date())
        return time;
    return QLocale().toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

void BrivoAppStartup::handleStartupReply(const QVariant& reply) {
    // Anything but a record is no reply at all: in particular it must not clear the ban token.
    if (reply.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcBrivoAppStartup) << "start-up settings reply is not a record; ignored";
        return;
    }
    const QVariantMap r = reply.toMap();
    using VariantUtil::toBool;

    // 1. A banned user gets nothing else; the stored token stays for the next start.
    setBanned(toBool(r.value(QStringLiteral("banned")), false),
              VariantUtil::toDateTime(r.value(QStringLiteral("until"))));
    if (m_isBanned) {
        emit startupSettingsReceived();
        return;
    }
    // 2. Not banned (any more): forget the token.
    if (auto* ban = LocalPreferenceStore::getStore(LocalPreferenceStore::BAN_INFO)) {
        ban->setValue(BAN_TOKEN, QString(QLatin1String("")));
        ban->flush();
    }
    Options* options = Options::getInstance();
    // 3.-5.
    options->setAllOptions(r.value(QStringLiteral("options")));
    const qint32 fontSize = options->optionInt(QStringLiteral("default_font_size"), 0);
    options->setDefaultFontSize(fontSize > 0 ? fontSize : FALLBACK_FONT_SIZE);
    options->setLogLevel(options->optionInt(QStringLiteral("log_level"), options->logLevel()));
    options->setVideo(toBool(r.value(QStringLiteral("isVideoAllowed")), options->video()));
    options->setVoice(toBool(r.value(QStringLiteral("isVoiceAllowed")), options->voice()));
    // 6.-8.
    loadInfoMessages();
    m_startupOnlineUsers = VariantUtil::toList(r.value(QStringLiteral("clientsOnline")));
    processLoadedTemplate(r.value(QStringLiteral("template")));
    emit startupSettingsReceived();
}

void BrivoAppStartup::loadInfoMessages() {
    const Options* options = Options::getInstance();
    auto* info = InfoMessagesManager::getInstance();
    info->addMessage(InfoMessagesManager::ENTER_ROOM, options->option(QStringLiteral("message_enter_room")));
    info->addMessage(InfoMessagesManager::LEAVE_ROOM, options->option(QStringLiteral("message_leave_room")));
    info->addMessage(InfoMessagesManager::TIMED_ROOM, options->option(QStringLiteral("message_timedout")));
}

void BrivoAppStartup::processLoadedTemplate(const QVariant& templateText) {
    auto* skin = SkinPreferences::getInstance();
    if (templateText.typeId() != QMetaType::QString || templateText.toString().isEmpty()) {
        // A site without a look of its own follows the system's dark mode.
        skin->followSystemLook();
        return;
    }
    if (!skin->setSkinInstance(templateText.toString())) {
        qCWarning(lcBrivoAppStartup) << "appearance template is not valid JSON; the system's look stays";
        skin->followSystemLook();
        return;
    }
    const QString base = Options::getInstance()->serverAddress() + QStringLiteral("/images/");
    if (!skin->banner().isEmpty()) {
        m_bannerSource = base + skin->banner();
        emit imageBannerSourceChanged();
    }
    if (!skin->backgroundImage().isEmpty()) {
        m_backgroundSource = base + skin->backgroundImage();
        emit backgroundImageSourceChanged();
    }
}

} // namespace brivo
