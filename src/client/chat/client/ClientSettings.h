#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace brivo {

/// One user's chat settings, built from the "settings" object of a client record. Writing one of
/// the five font fields raises clientSettingsEventFontSettingsChanged; the others raise nothing.
/// Changes stay local until a caller sends toJson() with "ProfileService.saveSettings".
class ClientSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        QString fontColor READ fontColor WRITE setFontColor NOTIFY clientSettingsEventFontSettingsChanged)
    Q_PROPERTY(qint32 fontSize READ fontSize WRITE setFontSize NOTIFY clientSettingsEventFontSettingsChanged)
    Q_PROPERTY(bool fontBold READ fontBold WRITE setFontBold NOTIFY clientSettingsEventFontSettingsChanged)
    Q_PROPERTY(
        bool fontItalic READ fontItalic WRITE setFontItalic NOTIFY clientSettingsEventFontSettingsChanged)
    Q_PROPERTY(bool fontUnderScore READ fontUnderScore WRITE setFontUnderScore NOTIFY
                   clientSettingsEventFontSettingsChanged)
public:
    /// From a settings object (a map, or its JSON text; anything else counts as none). Only an
    /// object holding "whoCanViewWebcam" is taken in; otherwise every field keeps its default and
    /// fontSize is DEFAULT_FONT_SIZE of Options now.
    explicit ClientSettings(const QVariant& settings = {}, QObject* parent = nullptr);

    QString fontColor() const { return m_fontColor; }
    void setFontColor(const QString& color);
    /// fontColor as a 24-bit colour, with or without a "0x" prefix; 0 when it is not hexadecimal.
    quint32 fontColorValue() const;
    qint32 fontSize() const { return m_fontSize; }
    void setFontSize(qint32 size);
    bool fontBold() const { return m_fontBold; }
    void setFontBold(bool on);
    bool fontItalic() const { return m_fontItalic; }
    void setFontItalic(bool on);
    bool fontUnderScore() const { return m_fontUnderScore; }
    void setFontUnderScore(bool on);

    double userRollOverInfoAlpha() const { return m_userRollOverInfoAlpha; }
    void setUserRollOverInfoAlpha(double alpha) { m_userRollOverInfoAlpha = alpha; }
    bool enableSoundAlerts() const { return m_enableSoundAlerts; }
    void setEnableSoundAlerts(bool on) { m_enableSoundAlerts = on; }
    bool displayWebcamStatus() const { return m_displayWebcamStatus; }
    void setDisplayWebcamStatus(bool on) { m_displayWebcamStatus = on; }
    bool allowOthersInviteToWebcam() const { return m_allowOthersInviteToWebcam; }
    void setAllowOthersInviteToWebcam(bool on) { m_allowOthersInviteToWebcam = on; }
    bool allowOthersInviteToRoom() const { return m_allowOthersInviteToRoom; }
    void setAllowOthersInviteToRoom(bool on) { m_allowOthersInviteToRoom = on; }
    bool allowUsersToViewWebcamWithoutPermission() const { return m_allowUsersToViewWebcamWithoutPermission; }
    void setAllowUsersToViewWebcamWithoutPermission(bool on) {
        m_allowUsersToViewWebcamWithoutPermission = on;
    }
    qint32 whoCanViewWebcam() const { return m_whoCanViewWebcam; }
    void setWhoCanViewWebcam(qint32 who) { m_whoCanViewWebcam = who; }
    qint32 whoCanSendPrivateMessage() const { return m_whoCanSendPrivateMessage; }
    void setWhoCanSendPrivateMessage(qint32 who) { m_whoCanSendPrivateMessage = who; }

    /// The JSON text of all thirteen fields, as "ProfileService.saveSettings" carries it.
    QString toJson() const;

signals:
    void clientSettingsEventFontSettingsChanged();

private:
    QString m_fontColor = QStringLiteral("000000");
    qint32 m_fontSize = 0;
    bool m_fontBold = false;
    bool m_fontItalic = false;
    bool m_fontUnderScore = false;
    double m_userRollOverInfoAlpha = 0.7;
    bool m_enableSoundAlerts = true;
    bool m_displayWebcamStatus = true;
    bool m_allowOthersInviteToWebcam = true;
    bool m_allowOthersInviteToRoom = true;
    bool m_allowUsersToViewWebcamWithoutPermission = true;
    qint32 m_whoCanViewWebcam = -1;
    qint32 m_whoCanSendPrivateMessage = -1;
};

} // namespace brivo
