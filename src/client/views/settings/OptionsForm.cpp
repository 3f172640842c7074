/*
 * Loads a fixed set of options into m_values, lets the form edit them there and sends them back
 * together. Every edit passes through setValue(), which decides whether it counts as a change.
 * Subclasses can convert values after loading and before saving.
 */
#include "views/settings/OptionsForm.h"

#include "chat/client/service/red5/DataRed5Service.h"
#include "util/VariantUtil.h"

namespace brivo {

OptionsForm::OptionsForm(QStringList keys, QObject* parent)
    : SettingsScreen(parent)
    , m_keys(std::move(keys)) {}

OptionsForm::OptionsForm(const QList<Field>& fields, QObject* parent)
    : SettingsScreen(parent) {
    // One descriptor feeds both the keys to request and the maps the screen draws from.
    for (const Field& f : fields) {
        m_keys.append(QLatin1String(f.key));
        m_fields.append(QVariantMap{{QStringLiteral("key"), QLatin1String(f.key)},
                                    {QStringLiteral("label"), QLatin1String(f.label)},
                                    {QStringLiteral("kind"), QLatin1String(f.kind)}});
    }
}

QString OptionsForm::text(const QString& key) const {
    return VariantUtil::toString(m_values.value(key));
}

bool OptionsForm::flag(const QString& key) const {
    return VariantUtil::isOne(m_values.value(key));
}

void OptionsForm::setValue(const QString& key, const QVariant& value) {
    // Keys outside m_keys are ignored, so an edit cannot add a foreign option to what save()
    // sends.
    if (!m_keys.contains(key) || VariantUtil::isSame(m_values.value(key), value))
        return;
    m_values.insert(key, value);
    emit valuesChanged();
    edited();
}

void OptionsForm::setFlag(const QString& key, bool on) {
    setValue(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void OptionsForm::load() {
    setStatus(tr("Loading…"));
    DataRed5Service(
        this,
        [this](const QVariant& result) {
            const QVariantMap got = VariantUtil::toMap(result);
            // A key missing from the answer keeps the value it had.
            for (const QString& key : m_keys)
                if (got.contains(key))
                    m_values.insert(key, got.value(key));
            m_loaded = true;
            // Runs before valuesChanged, so readers see values a subclass has already converted.
            loadedValues();
            emit valuesChanged();
            setStatus(QString());
        },
        refused())
        .getMultipleOptionValues(m_keys);
}

void OptionsForm::save() {
    setStatus(tr("Saving…"));
    // Qualified because the signal saved() of this class hides the base method of the same name.
    DataRed5Service(this, SettingsScreen::saved([this] { emit saved(); }), refused())
        .setMultipleOptionValues(valuesToStore());
}

} // namespace brivo
