#pragma once

#include "chat/client/SkinInstance.h"
#include "util/Singleton.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace brivo {

/// The process-wide appearance values, set from the site's template. Every change is announced:
/// valueChanged per key, then skinChanged once for the whole change, which the screens' bindings
/// follow (through `values` and `colors`).
class SkinPreferences : public QObject, public Singleton<SkinPreferences> {
    Q_OBJECT
    /// Every key with its value, for bindings ("webcamColor1" -> 9680347).
    /// (Typed QVariant so that QML tools take the keys as dynamic.)
    Q_PROPERTY(QVariant values READ valuesVariant NOTIFY skinChanged)
    /// Every colour key as "#AARRGGBB", with the opacity of its element as alpha.
    Q_PROPERTY(QVariant colors READ colorsVariant NOTIFY skinChanged)
    /// True when the values come from the built-in dark template rather than from the site.
    Q_PROPERTY(bool dark READ isDark NOTIFY skinChanged)
    /// Text colour that reads on the chat panels: light on dark panels, dark on light ones.
    Q_PROPERTY(QString textColor READ textColor NOTIFY skinChanged)
public:
    /// Back to the built-in values; backgroundRotation, backgroundColor1, backgroundColor2, banner,
    /// preloader and moodTextInputColor keep theirs.
    Q_INVOKABLE void reset();
    /// Applies a template text. Text that is not a JSON object is refused (false) before any value
    /// changes; otherwise every key takes the template's value, its default or its absent value.
    Q_INVOKABLE bool setSkinInstance(const QString& templateText);
    /// Sets key from object when present there, else to def.
    void setDefaultIfNotExist(const QJsonObject& object, const QString& key, const QVariant& def);
    SkinInstance getSkinInstance() const { return m_values; }
    /// The template text of the current values, all 72 keys.
    Q_INVOKABLE QString getJSONSkin() const;

    /// One value by key (invalid for an unknown key); setValue converts to the key's kind.
    Q_INVOKABLE QVariant value(const QString& key) const;
    Q_INVOKABLE bool setValue(const QString& key, const QVariant& v);

    QVariantMap values() const;
    QVariantMap colors() const;
    QVariant valuesVariant() const { return values(); }
    QVariant colorsVariant() const { return colors(); }
    /// "#AARRGGBB" of a colour key with the alpha of an opacity key (0-255, or 0-1 for the
    /// user information panel); opaque when opacityKey is empty.
    Q_INVOKABLE QString colorOf(const QString& colourKey, const QString& opacityKey = {}) const;

    /// The banner's file name, empty when none.
    QString banner() const { return m_values.banner; }
    QString backgroundImage() const { return m_values.backgroundImage; }
    bool isDark() const { return m_dark; }
    QString textColor() const;
    /// Applies the built-in dark template (when the site has none and the system is dark).
    void applyDarkTemplate();
    /// For a site without a template: the look follows the system's dark mode from now on, the
    /// built-in dark template while it is dark, the reset values while it is light. A template
    /// applied or a value set afterwards ends this.
    void followSystemLook();
    bool followsSystemLook() const { return m_followSystem; }
    /// Whether the system shows dark colours (set by the application from its palette, again
    /// whenever the palette changes).
    bool systemDark() const { return m_systemDark; }
    void setSystemDark(bool dark);
    /// The built-in dark template text.
    static QString darkTemplate();

    int resetCount() const { return m_resetCount; }

signals:
    void valueChanged(const QString& key);
    void skinChanged();

private:
    friend class Singleton<SkinPreferences>;
    SkinPreferences() = default;
    /// Takes next as the values, announcing what changed.
    void commit(const SkinInstance& next);

    SkinInstance m_values;
    int m_resetCount = 0;
    bool m_dark = false;
    bool m_systemDark = false;
    bool m_followSystem = false;
};

} // namespace brivo
