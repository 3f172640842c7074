#pragma once

// The settings screens that are plain forms over site options.

#include "views/settings/OptionsForm.h"

namespace brivo {

/// The site chat settings ("Chat"): video avatars, webcam quality, the microphone, profiles,
/// moods, guest logins, registration, limits, the font size, the news and recovery texts.
class SettingsChatView : public brivo::OptionsForm { // qualified for the QML type registrar
    Q_OBJECT
public:
    static const QList<Field>& fieldList();
    explicit SettingsChatView(QObject* parent = nullptr)
        : OptionsForm(fieldList(), parent) {}
};

/// Social logins ("SocialView"): the credentials each network gave the site, kept for when the
/// server can verify identities through them. Secrets are never shown back. Logins through the
/// networks stay refused until then, so no switch for them is offered.
class SocialView : public brivo::OptionsForm { // qualified for the QML type registrar
    Q_OBJECT
public:
    static const QList<Field>& fieldList();
    explicit SocialView(QObject* parent = nullptr)
        : OptionsForm(fieldList(), parent) {}
};

} // namespace brivo
