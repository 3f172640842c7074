/*
 * Chooses the language of the screens and installs its texts. The constructor reads the stored
 * code; resolve() returns that code or, when it is empty, works one out from the system's
 * preferences; apply() then swaps the translators and has the attached QML engines re-evaluate
 * their texts. An empty m_language stands for following the system throughout. setLanguage()
 * stores a new choice before it calls apply(), and an engine follows that change only if it was
 * attached beforehand.
 */
#include "AppLanguage.h"

#include "chat/client/LocalPreferenceStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QJSEngine>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcAppLanguage, "brivo.app.language")

namespace brivo::app {

namespace {

const QString kKey = QStringLiteral("language");
const QString kFolder = QStringLiteral(":/i18n");
// The language the texts are written in.
const QString kSource = QStringLiteral("en");

LocalPreferenceStore* store() {
    return LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT);
}

} // namespace

AppLanguage::AppLanguage(QObject* parent)
    : QObject(parent) {
    if (auto* s = store())
        m_language = s->value(kKey).toString();
    // A stored code whose translation file is gone counts as no choice. Only the member is
    // cleared; the stored value stays.
    if (!m_language.isEmpty() && !available().contains(m_language))
        m_language.clear();
}

AppLanguage* AppLanguage::instance() {
    auto* app = QCoreApplication::instance();
    auto* found = app->findChild<AppLanguage*>(QString(), Qt::FindDirectChildrenOnly);
    return found ? found : new AppLanguage(app);
}

AppLanguage* AppLanguage::create(QQmlEngine*, QJSEngine*) {
    AppLanguage* language = instance();
    QJSEngine::setObjectOwnership(language, QJSEngine::CppOwnership);
    return language;
}

QStringList AppLanguage::available() {
    QStringList codes;
    // Cuts the six characters of "brivo_" and the three of ".qm": "brivo_fr.qm" has 11, so mid(6,
    // 2) gives "fr".
    for (const QString& file :
         QDir(kFolder).entryList({QStringLiteral("brivo_*.qm")}, QDir::Files, QDir::Name))
        codes.append(file.mid(6, file.size() - 9));
    return codes;
}

QVariantList AppLanguage::choices() const {
    QVariantList list{QVariantMap{{"code", QString()}, {"name", tr("System language")}}};
    for (const QString& code : available()) {
        const QLocale locale(code);
        QString name = locale.nativeLanguageName();
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        list.append(QVariantMap{{"code", code}, {"name", name.isEmpty() ? code : name}});
    }
    return list;
}

QString AppLanguage::resolve() const {
    if (!m_language.isEmpty())
        return m_language;
    const QStringList codes = available();
    for (const QString& wanted : QLocale::system().uiLanguages()) {
        // Only the language part is compared: a system entry "fr-CA" becomes "fr_CA" and then
        // "fr". The first entry with a translation wins.
        const QString code = QLocale(wanted).name().section('_', 0, 0);
        if (codes.contains(code))
            return code;
    }
    return kSource;
}

void AppLanguage::apply() {
    const QString code = resolve();
    auto* app = QCoreApplication::instance();
    for (auto* t : {m_translator.get(), m_qtTranslator.get()}) {
        if (t)
            app->removeTranslator(t);
    }
    m_translator = std::make_unique<QTranslator>();
    if (m_translator->load(QStringLiteral("brivo_") + code, kFolder)) {
        app->installTranslator(m_translator.get());
    } else {
        qCWarning(lcAppLanguage) << "no translation for" << code;
        m_translator.reset();
    }
    // Qt's own texts (standard dialogs), where the system has them.
    m_qtTranslator = std::make_unique<QTranslator>();
    if (m_qtTranslator->load(QStringLiteral("qt_") + code,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(m_qtTranslator.get());
    else
        m_qtTranslator.reset();
    m_active = code;
    qCInfo(lcAppLanguage) << "screens in" << code;
    // Comes after the installs, because retranslate() evaluates the bindings with the translators
    // in place at that moment.
    for (const QPointer<QQmlEngine>& engine : std::as_const(m_engines)) {
        if (engine)
            engine->retranslate();
    }
}

void AppLanguage::attach(QQmlEngine* engine) {
    m_engines.removeAll(nullptr);
    if (!m_engines.contains(engine))
        m_engines.append(engine);
}

void AppLanguage::setLanguage(const QString& code) {
    // A code without a file becomes the empty choice before the comparison, so an unknown code
    // changes nothing while the system is already followed.
    const QString wanted = available().contains(code) ? code : QString();
    if (wanted == m_language)
        return;
    m_language = wanted;
    if (auto* s = store()) {
        if (wanted.isEmpty())
            s->remove(kKey);
        else
            s->setValue(kKey, wanted);
        s->flush();
    }
    // Runs before the signal so that the active property, which shares it, is already new when
    // listeners read it.
    apply();
    emit languageChanged();
}

} // namespace brivo::app
