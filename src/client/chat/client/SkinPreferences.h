#pragma once

#include "util/Singleton.h"

// Still to come: the 72 appearance values with their defaults, reset values, conversions and
// change notifications, SkinInstance and getJSONSkin. Until then this records what it is given
// and reads the two image names start-up needs.

#include <QObject>
#include <QString>

namespace brivo {

/// The process-wide appearance values, set from the site's template.
class SkinPreferences : public QObject, public Singleton<SkinPreferences> {
    Q_OBJECT
public:
    /// Back to the built-in values.
    void reset();
    /// Applies a template text (a JSON object); false, with nothing changed, when it is not one.
    bool setSkinInstance(const QString& templateText);

    /// The banner's file name, empty when none.
    QString banner() const { return m_banner; }
    QString backgroundImage() const { return m_backgroundImage; }

    int resetCount() const { return m_resetCount; }
    QString lastTemplate() const { return m_lastTemplate; }

signals:
    void skinChanged();

private:
    friend class Singleton<SkinPreferences>;
    SkinPreferences() = default;
    QString m_banner;
    QString m_backgroundImage;
    QString m_lastTemplate;
    int m_resetCount = 0;
};

} // namespace brivo
