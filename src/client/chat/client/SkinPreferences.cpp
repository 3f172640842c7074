#include "chat/client/SkinPreferences.h"

#include "util/VariantUtil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace brivo {

void SkinPreferences::reset() {
    ++m_resetCount;
    m_backgroundImage.clear();
    emit skinChanged();
}

bool SkinPreferences::setSkinInstance(const QString& templateText) {
    const QJsonDocument doc = QJsonDocument::fromJson(templateText.toUtf8());
    if (!doc.isObject())
        return false;
    m_lastTemplate = templateText;
    const QVariantMap o = doc.object().toVariantMap();
    // A number given for a file name becomes its decimal text.
    m_banner = VariantUtil::toString(o.value(QStringLiteral("banner")));
    m_backgroundImage = VariantUtil::toString(o.value(QStringLiteral("backgroundImage")));
    emit skinChanged();
    return true;
}

} // namespace brivo
