#pragma once

#include "views/settings/RecordListForm.h"

class QNetworkAccessManager;

namespace brivo {

/// Smilies ("EmoticonsView"): the site's smilies, a new one from an uploaded picture and a code,
/// the selected one's code changed, or removed. The list comes from the server anew after each
/// change (the initial data's smilies, fetched again with "ChatClientService.getInitialData").
class EmoticonsView : public brivo::RecordListForm { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(QString TIemoticonText MEMBER m_code NOTIFY codeChanged)
public:
    explicit EmoticonsView(QObject* parent = nullptr);
    void setCode(const QString& code);

    /// The smilies the session knows (the smiley manager's list).
    Q_INVOKABLE void load();
    /// Uploads the picture, then adds it under the code in TIemoticonText.
    Q_INVOKABLE void addFromFile(const QString& pathOrUrl);
    /// Adds a smiley whose picture is already on the web server.
    Q_INVOKABLE void add(const QString& imageFileName);
    /// The selected smiley takes the code in TIemoticonText.
    Q_INVOKABLE void changeSelected();
    Q_INVOKABLE void removeSelected();

signals:
    void codeChanged();
    /// The server stored a change.
    void changed();

private:
    void afterChange(const QString& status);
    QString m_code;
    QNetworkAccessManager* m_http;
};

} // namespace brivo
