#pragma once

#include "views/settings/SettingsScreen.h"

#include <QObject>
#include <QVariantList>

namespace brivo {

/// The appearance template editor ("Template"): every value of the site's template, edited in
/// place so the screens preview the change at once; saved as the site's template with
/// "DataService.saveTemplate", or reverted to the template it started from.
class TemplateView : public brivo::SettingsScreen { // qualified for the QML type registrar
    Q_OBJECT
    /// [{key, kind, value, hex}] in template order; kind "text", "opacity", "colour" or "real";
    /// hex is "#rrggbb" for colours.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool modified READ isModified NOTIFY entriesChanged)
public:
    explicit TemplateView(QObject* parent = nullptr);

    QVariantList entries() const;
    bool isModified() const;

    /// Remembers the current values as the ones to revert to.
    Q_INVOKABLE void load();
    /// Sets one value (a colour may be given as "#rrggbb"); the screens follow at once.
    Q_INVOKABLE bool setEntry(const QString& key, const QVariant& value);
    /// Takes the built-in dark template into the editor (not saved yet).
    Q_INVOKABLE void useDarkTemplate();
    Q_INVOKABLE void revert();
    Q_INVOKABLE void save();

signals:
    void entriesChanged();

private:
    QString m_original;
};

} // namespace brivo
