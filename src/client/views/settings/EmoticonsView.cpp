#include "views/settings/EmoticonsView.h"

#include "chat/client/Options.h"
#include "chat/client/managers/SmiliesManager.h"
#include "chat/client/models/Smiley.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "util/VariantUtil.h"
#include "views/settings/ProfileView.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace brivo {

EmoticonsView::EmoticonsView(QObject* parent)
    : RecordListForm(parent)
    , m_http(new QNetworkAccessManager(this)) {}

void EmoticonsView::setCode(const QString& code) {
    if (code != m_code) {
        m_code = code;
        emit codeChanged();
    }
}

void EmoticonsView::load() {
    QVariantList rows;
    for (const Smiley& s : SmiliesManager::getInstance()->smilies())
        rows.append(
            QVariantMap{{"text", s.text()}, {"code", s.text()}, {"image", s.image()}, {"url", s.imageUrl()}});
    setRecords(rows);
}

void EmoticonsView::addFromFile(const QString& localPath) {
    if (m_code.trimmed().isEmpty())
        return setStatus(tr("Type the smiley's code first."));
    auto* file = new QFile(localPath);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return setStatus(tr("The file cannot be read."));
    }
    const QString name = QFileInfo(localPath).fileName();
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(
        QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"Filedata\"; filename=\"%1\"").arg(QString(name).remove(u'"')));
    part.setBodyDevice(file);
    file->setParent(form);
    form->append(part);
    QNetworkRequest request(QUrl(Options::getInstance()->serverAddress() + ProfileView::uploadPath(name)));
    request.setRawHeader("X-Access-Token", Options::getInstance()->accessToken().toUtf8());
    QNetworkReply* reply = m_http->post(request, form);
    form->setParent(reply);
    setStatus(tr("Uploading…"));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
        if (o.value(QStringLiteral("status")).toString() != QLatin1String("ok"))
            return setStatus(ProfileView::uploadRefusal(o));
        add(o.value(QStringLiteral("filename")).toString());
    });
}

void EmoticonsView::add(const QString& imageFileName) {
    DataRed5Service(this, [this](const QVariant& smilies) {
        SmiliesManager::getInstance()->setSmileys(VariantUtil::toList(smilies));
        afterChange(tr("Smiley added."));
    }).addSmiley(m_code.trimmed(), imageFileName);
}

void EmoticonsView::changeSelected() {
    const QString code = selected().value("code").toString();
    if (code.isEmpty() || m_code.trimmed().isEmpty())
        return setStatus(tr("Choose a smiley and type its new code."));
    DataRed5Service(this, [this](const QVariant& smilies) {
        SmiliesManager::getInstance()->setSmileys(VariantUtil::toList(smilies));
        afterChange(tr("Code changed."));
    }).changeSmiley(code, m_code.trimmed());
}

void EmoticonsView::removeSelected() {
    const QString code = selected().value("code").toString();
    if (code.isEmpty())
        return;
    DataRed5Service(this, [this](const QVariant& smilies) {
        SmiliesManager::getInstance()->setSmileys(VariantUtil::toList(smilies));
        afterChange(tr("Smiley removed."));
    }).removeSmiley(code);
}

void EmoticonsView::afterChange(const QString& status) {
    load();
    setStatus(status);
    emit changed();
}

} // namespace brivo
