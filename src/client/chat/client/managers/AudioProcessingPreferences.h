#pragma once

#include "media/AudioProcessing.h"

namespace brivo {

/// The microphone processing switches as the device keeps them in "tesk_chat": every stage on
/// unless the user switched it off. Push-to-talk keeps them too: the echo of the others' voices
/// reaches the microphone while the talk button is held just as in hands-free, and the canceller
/// stays converged between presses.
class AudioProcessingPreferences {
public:
    static inline const QString kEchoCancellation = QStringLiteral("echoCancellation");
    static inline const QString kNoiseSuppression = QStringLiteral("noiseSuppression");
    static inline const QString kAutomaticGain = QStringLiteral("automaticGain");
    static inline const QString kVoiceActivity = QStringLiteral("voiceActivity");

    static media::AudioProcessingSettings load();
    /// Written with the store's next flush.
    static void store(const media::AudioProcessingSettings& settings);
};

} // namespace brivo
