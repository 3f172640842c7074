#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTranslator>
#include <QVariantList>
#include <memory>
#include <qqmlregistration.h>

class QJSEngine;

namespace brivo::app {

/// The language of the screens: the one chosen in the settings (kept in the device's preference
/// store), else the system's, else the source language. Changing it retranslates the screens
/// that are open.
class AppLanguage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// "" follows the system; otherwise a code of `choices` ("en", "fr").
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    /// The language the screens are in now.
    Q_PROPERTY(QString active READ active NOTIFY languageChanged)
    /// [{code, name}], the system's choice first, each language named in itself.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)

public:
    /// The application's one instance (a child of the application object).
    static AppLanguage* instance();
    static AppLanguage* create(QQmlEngine* engine, QJSEngine*);

    /// The languages that have a translation file ("en", "fr").
    static QStringList available();

    QString language() const { return m_language; }
    void setLanguage(const QString& code);
    QString active() const { return m_active; }
    QVariantList choices() const;

    /// Installs the translation of the stored choice; called once at start, before the screens.
    void apply();
    /// An engine whose screens follow later changes.
    void attach(QQmlEngine* engine);

signals:
    void languageChanged();

private:
    explicit AppLanguage(QObject* parent);
    QString resolve() const;

    QString m_language;
    QString m_active;
    QList<QPointer<QQmlEngine>> m_engines;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

} // namespace brivo::app
