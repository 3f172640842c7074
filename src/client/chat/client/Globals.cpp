/*
 * The setters return early on an equal value, so signals follow real changes only.
 */
#include "chat/client/Globals.h"

#include <memory>

namespace brivo {

void Globals::setUser(const QString& user) {
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void Globals::setBGagged(bool gagged) {
    if (m_bGagged == gagged)
        return;
    m_bGagged = gagged;
    emit bGaggedChanged();
}

} // namespace brivo
