/*
 * Fills the profile form from the server, lets the user change it and sends it back as JSON.
 * Options and profile are requested separately and applied as each answer arrives. The avatar is
 * held as a kind, a stored file name or address, and a preview address, which uploads, predefined
 * choices and recordings each set together. A recording borrows the shared camera, publishes it as
 * a live stream under a timer, and ends in finishRecording() whether the user or the time limit
 * stops it.
 */
#include "views/settings/ProfileView.h"

#include "chat/client/Options.h"
#include "chat/client/managers/CameraManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/Profile.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "chat/client/service/red5/ProfileRed5Service.h"
#include "media/Camera.h"
#include "mediastream/streams/OutgoingStream.h"
#include "util/ImageUtils.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"
#include "views/settings/CountryList.h"
#include "views/settings/FileUpload.h"
#include "views/support/GlobalMessageHolder.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrl>

namespace brivo {

namespace {
QString server() {
    return Options::getInstance()->serverAddress();
}
} // namespace

QString ProfileView::countdownText(int seconds) {
    // Negative input counts as zero: -3 reads 0:0, and 125 reads 2:5.
    seconds = qMax(0, seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60);
}

int ProfileView::recordingLimit(const QVariant& maxLen) {
    const int n = VariantUtil::toInt(maxLen, 0);
    // Negative values fall back as well: -5 gives 10, while 25 stays 25.
    return n > 0 ? n : 10;
}

QStringList ProfileView::optionKeys() {
    return {"videoAvatarHeight",      "videoAvatarWidth",     "videoAvatarFps",
            "videoAvatarQuality",     "videoAvatarBandwidth", "videoAvatarAutoBandwidth",
            "videoAvatarAutoQuality", "videoAvatarMaxLen",    "isVideoAvatarRecordEnabled",
            "userAboutMeLimit"};
}

ProfileView::ProfileView(QObject* parent)
    : SettingsScreen(parent)
    , m_http(new QNetworkAccessManager(this)) {
    // The screen writes the fields: each change but the profile's arrival is an edit.
    connect(this, &ProfileView::formChanged, this, [this] { edited(); });
}

ProfileView::~ProfileView() = default;

QStringList ProfileView::countries() const {
    return countryNames();
}

QVariantList ProfileView::years() const {
    QVariantList list;
    for (int y = 1900; y <= QDate::currentDate().year(); ++y)
        list.append(y);
    return list;
}

QStringList ProfileView::maritalStatuses() const {
    return {QStringLiteral("Single"), QStringLiteral("In a relationship"), QStringLiteral("Married"),
            QStringLiteral("Divorced"), QStringLiteral("Widowed")};
}

QStringList ProfileView::statuses() const {
    return {"Available", "Away", "Busy", "Be right back", "At Lunch"};
}

QStringList ProfileView::phrases() const {
    return {"hello", "how are you", "whats up", "thanks", "refresh chat"};
}

void ProfileView::show() {
    if (m_created)
        return loadProfile();
    // Set when the request is sent, not when it is answered, so showing the screen again in
    // between does not request the options twice.
    m_created = true;
    DataRed5Service(this, [this](const QVariant& result) {
        applyOptions(VariantUtil::toMap(result));
    }).getMultipleOptionValues(optionKeys());
    loadProfile();
}

void ProfileView::applyOptions(const QVariantMap& o) {
    using VariantUtil::toInt;
    m_limit = recordingLimit(o.value("videoAvatarMaxLen"));
    m_recordingEnabled = VariantUtil::isOne(o.value("isVideoAvatarRecordEnabled"));
    m_autoBandwidth = VariantUtil::isOne(o.value("videoAvatarAutoBandwidth"));
    m_autoQuality = VariantUtil::isOne(o.value("videoAvatarAutoQuality"));
    m_bandwidth = toInt(o.value("videoAvatarBandwidth"));
    m_quality = toInt(o.value("videoAvatarQuality"));
    // Frame rate, width and height are kept as read; startRecording() puts defaults in place of
    // values that are not positive.
    m_fps = toInt(o.value("videoAvatarFps"));
    m_width = toInt(o.value("videoAvatarWidth"));
    m_height = toInt(o.value("videoAvatarHeight"));
    m_aboutMeLimit = toInt(o.value("userAboutMeLimit"));
    // The idle countdown shows the whole limit, so a limit of 10 reads 0:10.
    setCountdown(countdownText(m_limit));
    emit optionsChanged();
}

void ProfileView::loadProfile() {
    // The avatar list and the profile are independent requests, and either may be answered first.
    QNetworkReply* list =
        m_http->get(QNetworkRequest(QUrl(server() + QStringLiteral("/predefined_avatars.php"))));
    connect(list, &QNetworkReply::finished, this, [this, list] {
        list->deleteLater();
        const QJsonDocument doc = QJsonDocument::fromJson(list->readAll());
        // A failed request or an answer that is not a JSON array leaves the avatars loaded earlier
        // in place.
        if (list->error() != QNetworkReply::NoError || !doc.isArray())
            return;
        m_predefined.clear();
        for (const QJsonValue& v : doc.array())
            if (v.isString())
                m_predefined.append(
                    QVariantMap{{"url", server() + QStringLiteral("/images-avatar/") + v.toString()},
                                {"name", v.toString()}});
        emit predefinedAvatarsChanged();
    });
    ProfileRed5Service(this, [this](const QVariant& r) {
        applyProfile(r);
    }).getProfile(Options::getInstance()->userId());
}

void ProfileView::applyProfile(const QVariant& result) {
    // An answer without a profile leaves the form as it is.
    if (VariantUtil::isNone(result) || result.toString() == QLatin1String("false"))
        return;
    // The profile may arrive as JSON text or as an already decoded object; both end up as a map.
    // Text that is not a JSON object gives an empty map and is dropped below.
    const QVariantMap map = result.typeId() == QMetaType::QString
                                ? QJsonDocument::fromJson(result.toString().toUtf8()).object().toVariantMap()
                                : VariantUtil::toMap(result);
    if (map.isEmpty())
        return;
    const Profile p(map);
    // Any other number is treated as not given.
    m_gender = p.gender == 1 || p.gender == -1 ? p.gender : 0;
    m_country = p.country;
    m_maritalStatus = p.maritalStatus;
    m_yearBirth = p.yearBirth;
    m_city = p.city;
    m_aboutMe = p.aboutMe;
    // The stored avatar is kept unless the user picks another kind.
    m_avatarKind = p.avatarType >= 1 && p.avatarType <= 4 ? p.avatarType : 0;
    // The kinds store different things: 2 and 3 keep a name from which the preview address is
    // built, while 4 keeps a complete address that serves as the preview itself.
    if (p.avatarType == 2) {
        m_avatarFile = p.avatarUrl;
        m_preview = ImageUtils::getMediumImageUrl(p.avatarUrl);
    } else if (p.avatarType == 3) {
        m_avatarFile = p.avatarUrl;
        m_preview = server() + QStringLiteral("/images-avatar/") + p.avatarUrl;
    } else if (p.avatarType == 4) {
        m_avatarFile = p.avatarUrl;
        m_preview = p.avatarUrl;
    }
    // Must be alive while formChanged is emitted, or the handler connected in the constructor
    // would count the loaded profile as a user's edit.
    const Filling filling(this);
    emit formChanged();
}

void ProfileView::setAvatarKind(int kind) {
    if (kind < 0 || kind > 4 || kind == m_avatarKind)
        return;
    m_avatarKind = kind;
    // Kinds 2 and 3 do not touch the preview here; uploadFile() and choosePredefined() set it once
    // a picture is known.
    if (kind == 1)
        m_preview = server() + QStringLiteral("/images-common/noimage.jpg");
    else if (kind == 4 && m_recorded)
        m_preview = videoAvatarAddress();
    emit formChanged();
}

void ProfileView::uploadFile(const QString& pathOrUrl) {
    QNetworkReply* reply = FileUpload::post(*m_http, pathOrUrl);
    if (!reply)
        return showError(tr("The file cannot be read."));
    m_uploadProgress = 0;
    emit uploadProgressChanged();
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // Qt reports a total of -1 when the size is unknown, which shows as 0. Otherwise 512 of
        // 2048 bytes gives 0.25.
        m_uploadProgress = total > 0 ? double(sent) / double(total) : 0;
        emit uploadProgressChanged();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Deletion waits for the event loop, so the reply can still be read below.
        reply->deleteLater();
        m_uploadProgress = -1;
        emit uploadProgressChanged();
        const FileUpload::Answer answer = FileUpload::answer(*reply);
        // Without a file name the upload was refused: the reason goes to the status line and the
        // current avatar stays.
        if (answer.fileName.isEmpty())
            return setStatus(answer.refusal);
        m_avatarKind = 2;
        m_avatarFile = answer.fileName;
        m_preview = ImageUtils::getMediumImageUrl(m_avatarFile);
        emit formChanged();
        setStatus(QString());
    });
}

void ProfileView::choosePredefined(int index) {
    // An index outside the list yields an empty map, so nothing is chosen.
    const QVariantMap a = m_predefined.value(index).toMap();
    if (a.isEmpty())
        return;
    m_avatarKind = 3;
    m_avatarFile = a.value("name").toString();
    m_preview = a.value("url").toString();
    emit formChanged();
}

QString ProfileView::videoAvatarAddress() const {
    // The address depends only on the user's id, so a new recording is found under the same
    // address as the one before it. The file name has to match the stream name that
    // startRecording() publishes.
    return server() + QStringLiteral("/static/videoavatar/videoavatar") +
           QString::number(Options::getInstance()->userId()) + QStringLiteral(".flv");
}

void ProfileView::startRecording() {
    if (m_recording)
        return;
    if (!m_recordingEnabled)
        return showError(tr("Video avatars are turned off on this site."));
    media::Camera* camera = CameraManager::getInstance()->camera();
    CommandConnection* nc = Red5CommandNetConnectionManager::getInstance()->currentConnection();
    if (!camera || !nc)
        return showError(tr("No camera to record from."));
    // The camera is shared with the room's webcam: it gets its mode back when recording ends.
    m_recordCamera = camera;
    // Has to be read before setMode() and setQuality() below; afterwards it would hold the
    // recording's own settings, and finishRecording() would restore those.
    m_cameraBefore = {camera->width(), camera->height(), camera->fps(), camera->bandwidth(),
                      camera->quality()};
    // Each missing value is replaced on its own: a width of 640 with no height or rate gives 640
    // by 240 at 15.
    camera->setMode(m_width > 0 ? m_width : 320, m_height > 0 ? m_height : 240, m_fps > 0 ? m_fps : 15);
    // An automatic setting is passed as 0 whatever number is stored: with automatic bandwidth only
    // and a quality of 80, the call is setQuality(0, 80).
    camera->setQuality(m_autoBandwidth ? 0 : m_bandwidth, m_autoQuality ? 0 : m_quality);
    m_stream = OutgoingStream::create(nc, this);
    if (!m_stream)
        return showError(tr("No camera to record from."));
    m_stream->attachCamera(camera);
    m_stream->publish(QStringLiteral("videoavatar") + QString::number(Options::getInstance()->userId()),
                      QStringLiteral("live"));
    m_ticks = 0;
    // The timer is created and connected once, then reused. Connecting it for each recording would
    // count several ticks per second from the second one on.
    if (!m_timer) {
        m_timer = TimeSource::instance()->createTimer(this);
        connect(m_timer, &Timer::timeout, this, [this] {
            ++m_ticks;
            // With a limit of 10 the first tick shows 0:9; the tenth shows 0:0 and ends the
            // recording, which puts 0:10 back.
            setCountdown(countdownText(m_limit - m_ticks));
            if (m_ticks >= m_limit)
                finishRecording();
        });
    }
    m_timer->start(1000);
    m_recording = true;
    emit recordingChanged();
}

void ProfileView::stopRecording() {
    // The stream is gone once the limit has ended the recording, so a late stop does nothing and
    // does not schedule a second preview.
    if (!m_stream)
        return;
    finishRecording();
}

void ProfileView::finishRecording() {
    if (m_timer)
        m_timer->stop();
    m_recorded = true;
    if (m_stream) {
        m_stream->attachCamera(nullptr);
        m_stream->close();
        m_stream->deleteLater();
        // Cleared at once because deleteLater() keeps the object alive for a while, and
        // stopRecording() relies on this pointer to tell whether a stream is open.
        m_stream.clear();
    }
    // The guarded pointer is null if the camera was destroyed during the recording; then there is
    // nothing to restore.
    if (m_recordCamera) {
        const CameraMode& b = m_cameraBefore;
        m_recordCamera->setMode(b.width, b.height, b.fps);
        m_recordCamera->setQuality(b.bandwidth, b.quality);
        m_recordCamera.clear();
    }
    m_recording = false;
    setCountdown(countdownText(m_limit));
    emit recordingChanged();
    // The server finishes the file when the stream ends; fetch it past any cache.
    auto* later = TimeSource::instance()->createTimer(this);
    // One second after closing, the form switches to the video avatar. Emitting formChanged here
    // outside a Filling makes the recording count as an edit that still has to be saved.
    connect(later, &Timer::timeout, this, [this, later] {
        later->deleteLater();
        m_avatarKind = 4;
        // The random query belongs to the preview alone; save() stores the plain address.
        m_preview = videoAvatarAddress() + QStringLiteral("?rnd=") +
                    QString::number(QRandomGenerator::global()->generateDouble() * 9999);
        emit formChanged();
    });
    later->setSingleShot(true);
    later->start(1000);
}

void ProfileView::save() {
    Profile p;
    p.gender = m_gender;
    p.country = m_country;
    p.maritalStatus = m_maritalStatus;
    p.city = m_city;
    // A limit of 0 or less means no cut. With a limit of 5, "abcdefg" is sent as "abcde".
    p.aboutMe = m_aboutMeLimit > 0 ? m_aboutMe.left(m_aboutMeLimit) : m_aboutMe;
    p.yearBirth = m_yearBirth;
    p.avatarType = m_avatarKind;
    // Kinds 1 and 4 fix the stored file themselves, replacing whatever an earlier upload or choice
    // left there; the other kinds send m_avatarFile as it is.
    if (m_avatarKind == 1)
        m_avatarFile.clear();
    else if (m_avatarKind == 4)
        m_avatarFile = videoAvatarAddress();
    p.avatarUrl = m_avatarFile;
    const auto local = ChatClient::getLocalChatClient();
    // The form has no field for this value, so it is carried over from the local user's current
    // profile; otherwise saving would send it empty.
    p.setMood = local ? Profile(local->profile()).setMood : QString();
    setStatus(tr("Saving…"));
    ProfileRed5Service(this, saved(), refused()).saveProfile(Options::getInstance()->userId(), p.toJson());
}

void ProfileView::chooseStatus(const QString& status) {
    if (const auto local = ChatClient::getLocalChatClient())
        local->setStatus(status);
}

void ProfileView::choosePhrase(const QString& phrase) {
    GlobalMessageHolder::getInstance()->setPredefinedMessage(phrase);
}

void ProfileView::showError(const QString& message) {
    // A second error while one is showing must not overwrite the remembered state, or closeError()
    // would return to "error" and the message could not be closed.
    if (m_state != QLatin1String("error"))
        m_stateBeforeError = m_state;
    m_error = message;
    m_state = QStringLiteral("error");
    emit currentStateChanged();
}

void ProfileView::closeError() {
    if (m_state != QLatin1String("error"))
        return;
    m_state = m_stateBeforeError;
    emit currentStateChanged();
}

void ProfileView::setCountdown(const QString& text) {
    // Signals only a changed text, so setting the same countdown again causes no update.
    if (text != m_countdown) {
        m_countdown = text;
        emit countdownTextChanged();
    }
}

} // namespace brivo
