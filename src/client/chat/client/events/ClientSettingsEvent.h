#pragma once

#include <QString>

namespace brivo {

/// Event names raised by ClientSettings (the signal of the same name).
struct ClientSettingsEvent {
    static inline const QString FONT_SETTINGS_CHANGED =
        QStringLiteral("clientSettingsEventFontSettingsChanged");
};

} // namespace brivo
