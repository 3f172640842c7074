/*
 * Shows the smilies held by the shared SmiliesManager and sends additions, code changes and
 * removals to the server. Each successful call answers with a list of smilies, which replaces the
 * manager's list before the rows are rebuilt from it. A new picture takes two steps: the file is
 * uploaded over HTTP, then the stored name from that answer is registered together with the typed
 * code.
 */
#include "views/settings/EmoticonsView.h"

#include "chat/client/managers/SmiliesManager.h"
#include "chat/client/models/Smiley.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "util/VariantUtil.h"
#include "views/settings/FileUpload.h"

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
    // The smiley's text fills both "text", as in the ban rows, and "code", which the change and
    // remove actions read back to name the smiley.
    for (const Smiley& s : SmiliesManager::getInstance()->smilies())
        rows.append(
            QVariantMap{{"text", s.text()}, {"code", s.text()}, {"image", s.image()}, {"url", s.imageUrl()}});
    setRecords(rows);
}

void EmoticonsView::addFromFile(const QString& pathOrUrl) {
    if (m_code.trimmed().isEmpty())
        return setStatus(tr("Type the smiley's code first."));
    QNetworkReply* reply = FileUpload::post(*m_http, pathOrUrl);
    // Null means that no request was started, so there is no reply to wait for or delete.
    if (!reply)
        return setStatus(tr("The file cannot be read."));
    setStatus(tr("Uploading…"));
    // With this view as the context object, Qt drops the connection when the view is destroyed, so
    // the lambda cannot run on a dead object.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater() waits for the event loop, so the reply can still be read below.
        reply->deleteLater();
        const FileUpload::Answer answer = FileUpload::answer(*reply);
        // An empty file name marks a refusal; nothing is then registered and the refusal text is
        // shown.
        if (answer.fileName.isEmpty())
            return setStatus(answer.refusal);
        add(answer.fileName);
    });
}

void EmoticonsView::add(const QString& imageFileName) {
    DataRed5Service(
        this,
        [this](const QVariant& smilies) {
            // Must come before afterChange(), whose load() reads the manager; the other way round,
            // the rows would show the old list.
            SmiliesManager::getInstance()->setSmileys(VariantUtil::toList(smilies));
            afterChange(tr("Smiley added."));
        },
        refused())
        .addSmiley(m_code.trimmed(), imageFileName);
}

void EmoticonsView::changeSelected() {
    // The old code is the key the server call uses to find the smiley. It is empty when the
    // selection has no code, and the request is then not sent.
    const QString code = selected().value("code").toString();
    if (code.isEmpty() || m_code.trimmed().isEmpty())
        return setStatus(tr("Choose a smiley and type its new code."));
    DataRed5Service(
        this,
        [this](const QVariant& smilies) {
            SmiliesManager::getInstance()->setSmileys(VariantUtil::toList(smilies));
            afterChange(tr("Code changed."));
        },
        refused())
        .changeSmiley(code, m_code.trimmed());
}

void EmoticonsView::removeSelected() {
    const QString code = selected().value("code").toString();
    if (code.isEmpty())
        return;
    DataRed5Service(
        this,
        [this](const QVariant& smilies) {
            SmiliesManager::getInstance()->setSmileys(VariantUtil::toList(smilies));
            afterChange(tr("Smiley removed."));
        },
        refused())
        .removeSmiley(code);
}

void EmoticonsView::afterChange(const QString& status) {
    load();
    setStatus(status);
    emit changed();
}

} // namespace brivo
