/*
 * Edits a list of adverts kept in memory beside the form's plain option values. The state,
 * "adverts" or "create", decides whether a typed advert can be confirmed. Loading parses the list
 * out of one option's JSON text, and valuesToStore() writes it back under the same key, so adding
 * or removing an advert here only changes the list in memory.
 */
#include "views/settings/AdvertsView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace brivo {

namespace {
const QList<OptionsForm::Field>& advertFields() {
    static const QList<OptionsForm::Field> list = {
        {"adverts_enabled", "Show adverts", "flag"},
        {"adverts_change_seconds", "Seconds before the shown advert changes", "number"},
        {AdvertsView::ADVERTS, "Adverts", "list"},
    };
    return list;
}
} // namespace

AdvertsView::AdvertsView(QObject* parent)
    : OptionsForm(advertFields(), parent) {}

void AdvertsView::setNewAdvert(const QString& text, const QString& link) {
    m_newText = text;
    m_newLink = link;
    emit newAdvertChanged();
}

void AdvertsView::createButton() {
    setState(QStringLiteral("create"));
}

void AdvertsView::confirmCreate() {
    if (m_state != QLatin1String("create"))
        return;
    const QUrl link(m_newLink.trimmed(), QUrl::StrictMode);
    const bool linkOk = m_newLink.trimmed().isEmpty() ||
                        (link.isValid() &&
                         (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https")));
    // A refusal keeps the state and the typed values, so the user can correct them and confirm
    // again.
    if (m_newText.trimmed().isEmpty() || !linkOk) {
        setStatus(tr("An advert needs a text, and its link must start with http:// or https://."));
        return;
    }
    m_adverts.append(QVariantMap{{"text", m_newText.trimmed()}, {"link", m_newLink.trimmed()}});
    emit advertsChanged();
    setNewAdvert({}, {});
    setStatus(QString());
    setState(QStringLiteral("adverts"));
}

void AdvertsView::cancelCreate() {
    setNewAdvert({}, {});
    setState(QStringLiteral("adverts"));
}

void AdvertsView::removeAdvert(int index) {
    if (index < 0 || index >= m_adverts.size())
        return;
    m_adverts.removeAt(index);
    emit advertsChanged();
}

QVariantMap AdvertsView::valuesToStore() const {
    QVariantMap v = values();
    // Replaces whatever values() holds under this key, so the edited list wins.
    v.insert(QLatin1String(ADVERTS),
             QString::fromUtf8(
                 QJsonDocument(QJsonArray::fromVariantList(m_adverts)).toJson(QJsonDocument::Compact)));
    return v;
}

void AdvertsView::loadedValues() {
    m_adverts.clear();
    // Text that is not a JSON array parses to an empty one and loads as no adverts. From
    // [{"text":"A"}, 5, {"link":"x"}] only the first entry is kept.
    for (const QJsonValue& a : QJsonDocument::fromJson(text(QLatin1String(ADVERTS)).toUtf8()).array())
        if (a.isObject() && !a.toObject().value(QStringLiteral("text")).toString().isEmpty())
            m_adverts.append(a.toObject().toVariantMap());
    emit advertsChanged();
}

void AdvertsView::setState(const QString& state) {
    if (state != m_state) {
        m_state = state;
        emit currentStateChanged();
    }
}

} // namespace brivo
