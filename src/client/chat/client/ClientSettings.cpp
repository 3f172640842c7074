/*
 * Turns the settings part of a client record into typed fields and back into JSON text. The
 * constructor first reduces a map or a JSON string to one map, then either copies the fields out
 * of it or leaves the defaults in place, with the font size taken from Options. The font setters
 * store a value and raise the shared change signal, while toJson() gathers the current state for
 * sending.
 */
#include "chat/client/ClientSettings.h"

#include "chat/client/Options.h"
#include "util/VariantUtil.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brivo {

namespace {

// JSON text that does not parse, or whose top level is an array, gives an empty map, so the
// constructor handles it just like missing settings.
QVariantMap settingsObject(const QVariant& settings) {
    if (settings.typeId() == QMetaType::QString) {
        const QJsonDocument doc = QJsonDocument::fromJson(settings.toString().toUtf8());
        return doc.isObject() ? doc.object().toVariantMap() : QVariantMap();
    }
    return VariantUtil::toMap(settings);
}

} // namespace

ClientSettings::ClientSettings(const QVariant& settings, QObject* parent)
    : QObject(parent) {
    const QVariantMap o = settingsObject(settings);
    // This one key decides whether the object counts as settings: a map with fontColor but no
    // whoCanViewWebcam is ignored as a whole.
    if (!o.contains(QStringLiteral("whoCanViewWebcam"))) {
        m_fontSize = Options::getInstance()->defaultFontSize();
        return;
    }
    using namespace VariantUtil;
    // A flag missing from an accepted object reads as false, even where the member's initial value
    // is true.
    const auto b = [&](const char* key) {
        return toBool(o.value(QLatin1String(key)), false);
    };
    m_fontColor = toString(o.value(QStringLiteral("fontColor")));
    m_fontSize = toInt(o.value(QStringLiteral("fontSize")));
    m_fontBold = b("fontBold");
    m_fontItalic = b("fontItalic");
    m_fontUnderScore = b("fontUnderScore");
    m_enableSoundAlerts = b("enableSoundAlerts");
    m_displayWebcamStatus = b("displayWebcamStatus");
    m_whoCanViewWebcam = toInt(o.value(QStringLiteral("whoCanViewWebcam")));
    m_whoCanSendPrivateMessage = toInt(o.value(QStringLiteral("whoCanSendPrivateMessage")));
    m_allowOthersInviteToWebcam = b("allowOthersInviteToWebcam");
    m_allowOthersInviteToRoom = b("allowOthersInviteToRoom");
    m_allowUsersToViewWebcamWithoutPermission = b("allowUsersToViewWebcamWithoutPermission");
}

// The font setters emit even when the value is unchanged, so a directly connected slot that always
// writes the property back would call itself without end.
void ClientSettings::setFontColor(const QString& color) {
    m_fontColor = color;
    emit clientSettingsEventFontSettingsChanged();
}

// The text is trimmed, loses one "0x" and is read in base 16; the mask then keeps the low 24 bits.
// " 0x1FF8000" is read as 1FF8000 and gives FF8000, while "red" fails to parse and gives 0.
quint32 ClientSettings::fontColorValue() const {
    QString s = m_fontColor.trimmed();
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        s = s.mid(2);
    bool ok = false;
    const uint v = s.toUInt(&ok, 16);
    return ok ? (v & 0xFFFFFFu) : 0;
}

void ClientSettings::setFontSize(qint32 size) {
    m_fontSize = size;
    emit clientSettingsEventFontSettingsChanged();
}

void ClientSettings::setFontBold(bool on) {
    m_fontBold = on;
    emit clientSettingsEventFontSettingsChanged();
}

void ClientSettings::setFontItalic(bool on) {
    m_fontItalic = on;
    emit clientSettingsEventFontSettingsChanged();
}

void ClientSettings::setFontUnderScore(bool on) {
    m_fontUnderScore = on;
    emit clientSettingsEventFontSettingsChanged();
}

// The result includes whoCanViewWebcam, so the constructor accepts this text as settings again.
QString ClientSettings::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("fontColor"), m_fontColor);
    o.insert(QStringLiteral("fontSize"), m_fontSize);
    o.insert(QStringLiteral("fontBold"), m_fontBold);
    o.insert(QStringLiteral("fontItalic"), m_fontItalic);
    o.insert(QStringLiteral("fontUnderScore"), m_fontUnderScore);
    o.insert(QStringLiteral("userRollOverInfoAlpha"), m_userRollOverInfoAlpha);
    o.insert(QStringLiteral("enableSoundAlerts"), m_enableSoundAlerts);
    o.insert(QStringLiteral("displayWebcamStatus"), m_displayWebcamStatus);
    o.insert(QStringLiteral("allowOthersInviteToWebcam"), m_allowOthersInviteToWebcam);
    o.insert(QStringLiteral("allowOthersInviteToRoom"), m_allowOthersInviteToRoom);
    o.insert(QStringLiteral("allowUsersToViewWebcamWithoutPermission"),
             m_allowUsersToViewWebcamWithoutPermission);
    o.insert(QStringLiteral("whoCanViewWebcam"), m_whoCanViewWebcam);
    o.insert(QStringLiteral("whoCanSendPrivateMessage"), m_whoCanSendPrivateMessage);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace brivo
