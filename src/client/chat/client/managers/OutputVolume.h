#pragma once

#include "util/Singleton.h"

#include <QObject>

namespace brivo {

/// The one overall sound output volume of the application (0.0 silent to 1.0 full). The audio
/// output follows volumeChanged; until something sets it the device's own volume applies.
class OutputVolume : public QObject, public Singleton<OutputVolume> {
    Q_OBJECT
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
public:
    double volume() const { return m_volume; }
    /// Clamped to 0..1; a value that is not a number is ignored.
    void setVolume(double volume);
    /// Whether a volume was ever set.
    bool isSet() const { return m_set; }

signals:
    void volumeChanged();

private:
    friend class Singleton<OutputVolume>;
    OutputVolume() = default;
    double m_volume = 1.0;
    bool m_set = false;
};

} // namespace brivo
