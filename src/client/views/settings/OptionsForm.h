#pragma once

#include "views/settings/SettingsScreen.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace brivo {

/// A settings form over named site options: loads its keys with
/// "DataService.getMultipleOptionValues", keeps the edited values and stores them all with
/// "DataService.setMultipleOptionValues". The server answers only what the user's tabs allow.
class OptionsForm : public brivo::SettingsScreen { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY valuesChanged)
    /// The controls a generic screen draws: [{key, label, kind}], kind "flag", "number", "text",
    /// "longText" or "secret".
    Q_PROPERTY(QVariantList fields READ fields CONSTANT)
public:
    struct Field {
        const char* key;
        const char* label;
        const char* kind;
    };
    explicit OptionsForm(QStringList keys, QObject* parent = nullptr);
    explicit OptionsForm(const QList<Field>& fields, QObject* parent = nullptr);
    QVariantList fields() const { return m_fields; }

    QStringList keys() const { return m_keys; }
    QVariantMap values() const { return m_values; }
    bool isLoaded() const { return m_loaded; }

    /// Text of one value ("" when not loaded); a flag is on when it reads "1".
    Q_INVOKABLE QString text(const QString& key) const;
    Q_INVOKABLE bool flag(const QString& key) const;
    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE void setFlag(const QString& key, bool on);

    Q_INVOKABLE void load();
    Q_INVOKABLE void save();

signals:
    void valuesChanged();
    /// The server stored the values.
    void saved();

protected:
    /// Values that are not shown as they are stored (a list kept as JSON text) are turned back
    /// into their stored form here before saving.
    virtual QVariantMap valuesToStore() const { return m_values; }
    /// Called after the values arrived.
    virtual void loadedValues() {}

private:
    QStringList m_keys;
    QVariantList m_fields;
    QVariantMap m_values;
    bool m_loaded = false;
};

} // namespace brivo
