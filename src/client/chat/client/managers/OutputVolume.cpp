/*
 * Stores the volume and signals only real changes.
 */
#include "chat/client/managers/OutputVolume.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace brivo {

void OutputVolume::setVolume(double volume) {
    if (std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    // Also for an equal value: a first 1.0 makes isSet() true without a signal.
    m_set = true;
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged();
}

} // namespace brivo
