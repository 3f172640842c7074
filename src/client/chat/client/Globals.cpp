#include "chat/client/Globals.h"

#include <memory>

namespace brivo {

namespace {
std::unique_ptr<Globals>& holder() {
    thread_local std::unique_ptr<Globals> instance;
    return instance;
}
} // namespace

Globals* Globals::getInstance() {
    auto& h = holder();
    if (!h)
        h.reset(new Globals());
    return h.get();
}

void Globals::resetInstance() {
    holder().reset();
}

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
