#include "chat/client/SkinPreferences.h"

#include "util/VariantUtil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace brivo {

namespace {
std::unique_ptr<SkinPreferences>& holder() {
    thread_local std::unique_ptr<SkinPreferences> instance;
    return instance;
}
} // namespace

SkinPreferences* SkinPreferences::getInstance() {
    auto& h = holder();
    if (!h)
        h.reset(new SkinPreferences());
    return h.get();
}

void SkinPreferences::resetInstance() {
    holder().reset();
}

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
