/*
 * Reads a smiley's text and image name from a loosely typed record, and builds the image address
 * only when asked for it.
 */
#include "chat/client/models/Smiley.h"

#include "util/ImageUtils.h"
#include "util/VariantUtil.h"

namespace brivo {

Smiley::Smiley(const QVariant& record) {
    const QVariantMap map = VariantUtil::toMap(record);
    m_text = VariantUtil::toString(map.value("text"));
    m_image = VariantUtil::toString(map.value("image"));
}

QString Smiley::imageUrl() const {
    return m_image.isEmpty() ? QString() : ImageUtils::getImageUrl(m_image);
}

} // namespace brivo
