/*
 * Reads and writes one volume percentage per user in the local preference store. Without a store,
 * reads give the default.
 */
#include "chat/client/managers/UserVolumes.h"

#include "chat/client/LocalPreferenceStore.h"

#include <algorithm>

namespace brivo {

QString UserVolumes::key(qint32 clientId) {
    return QStringLiteral("userVolume") + QString::number(clientId);
}

int UserVolumes::percent(qint32 clientId) const {
    auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT);
    if (!store)
        return kDefaultPercent;
    bool ok = false;
    const double stored = store->value(key(clientId)).toDouble(&ok);
    // Written as a negated comparison because NaN fails every ordered comparison. Negative numbers
    // also fall back to 100, while a stored 250 is cut to 200 and 62.9 becomes 62.
    if (!ok || !(stored >= 0)) // absent, text or NaN
        return kDefaultPercent;
    return int(std::min<double>(stored, kMaxPercent));
}

void UserVolumes::setPercent(qint32 clientId, int percent) {
    percent = std::clamp(percent, 0, kMaxPercent);
    // Compared after clamping, so asking for 300 when 200 is stored neither writes nor signals.
    if (percent == this->percent(clientId))
        return;
    if (auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT)) {
        if (percent == kDefaultPercent)
            store->remove(key(clientId));
        else
            store->setValue(key(clientId), percent);
        store->flush();
    }
    emit volumeChanged(clientId, percent);
}

} // namespace brivo
