/*
 * Loads and saves the microphone processing switches through the local preference store, with load
 * and store sharing the same four keys.
 */
#include "chat/client/managers/AudioProcessingPreferences.h"

#include "chat/client/LocalPreferenceStore.h"
#include "util/VariantUtil.h"

namespace brivo {

namespace {
bool read(const LocalPreferenceStore* store, const QString& key) {
    // Without a store or a saved key the switch counts as on.
    if (!store || !store->contains(key))
        return true;
    const QVariant v = store->value(key);
    // A value not held as a bool is read as a number: 0 is off, 2 is on.
    return v.typeId() == QMetaType::Bool ? v.toBool() : VariantUtil::toInt(v, 1) != 0;
}
} // namespace

media::AudioProcessingSettings AudioProcessingPreferences::load() {
    const auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT);
    // Filled by position, so this order must match the fields of AudioProcessingSettings.
    return {read(store, kEchoCancellation), read(store, kNoiseSuppression), read(store, kAutomaticGain),
            read(store, kVoiceActivity)};
}

void AudioProcessingPreferences::store(const media::AudioProcessingSettings& s) {
    auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT);
    if (!store)
        return;
    store->setValue(kEchoCancellation, s.echoCancellation);
    store->setValue(kNoiseSuppression, s.noiseSuppression);
    store->setValue(kAutomaticGain, s.automaticGain);
    store->setValue(kVoiceActivity, s.voiceActivity);
}

} // namespace brivo
