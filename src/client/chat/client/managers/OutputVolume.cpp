#include "chat/client/managers/OutputVolume.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace brivo {

namespace {
std::unique_ptr<OutputVolume>& holder() {
    thread_local std::unique_ptr<OutputVolume> instance;
    return instance;
}
} // namespace

OutputVolume* OutputVolume::getInstance() {
    auto& h = holder();
    if (!h)
        h.reset(new OutputVolume());
    return h.get();
}

void OutputVolume::resetInstance() {
    holder().reset();
}

void OutputVolume::setVolume(double volume) {
    if (std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    m_set = true;
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged();
}

} // namespace brivo
