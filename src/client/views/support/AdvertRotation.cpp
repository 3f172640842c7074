/*
 * Builds the list of adverts from the site options and steps through it with a timer. Every change
 * of the options reads the list again, but the rotation restarts only if the adverts or the
 * interval differ. The index is -1 while the list is empty, which makes text() and link() return
 * empty strings.
 */
#include "views/support/AdvertRotation.h"

#include "chat/client/Options.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace brivo {

namespace {
// Anything but http or https is refused; the advert then keeps its text and loses its link.
bool isWebLink(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
} // namespace

AdvertRotation::AdvertRotation(QObject* parent)
    : QObject(parent) {
    connect(Options::getInstance(), &Options::allOptionsChanged, this, &AdvertRotation::readOptions);
    readOptions();
}

QString AdvertRotation::text() const {
    return shown() ? m_adverts.at(m_index).toMap().value(QStringLiteral("text")).toString() : QString();
}

QString AdvertRotation::link() const {
    return shown() ? m_adverts.at(m_index).toMap().value(QStringLiteral("link")).toString() : QString();
}

void AdvertRotation::readOptions() {
    const Options* o = Options::getInstance();
    QVariantList adverts;
    if (o->optionFlag(QStringLiteral("adverts_enabled"))) {
        const QString json = VariantUtil::toString(o->option(QStringLiteral("adverts")));
        // Text that is not a JSON array gives an empty array, and an entry that is not an object
        // has no text and is skipped.
        for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
            const QJsonObject a = v.toObject();
            const QString text = a.value(QStringLiteral("text")).toString().trimmed();
            if (text.isEmpty())
                continue;
            const QString link = a.value(QStringLiteral("link")).toString().trimmed();
            adverts.append(QVariantMap{{QStringLiteral("text"), text},
                                       {QStringLiteral("link"), isWebLink(link) ? link : QString()}});
        }
    }
    // A setting of 2 is raised to 5; a missing one is 60.
    const int seconds = qMax(kMinSeconds, o->optionInt(QStringLiteral("adverts_change_seconds"), 60));
    // Other options change too; returning here keeps the advert on show and the running timer.
    if (adverts == m_adverts && seconds == m_seconds)
        return;
    m_adverts = adverts;
    m_seconds = seconds;
    m_index = m_adverts.isEmpty() ? -1 : 0;
    if (!m_timer) {
        m_timer = TimeSource::instance()->createTimer(this);
        connect(m_timer, &Timer::timeout, this, &AdvertRotation::next);
    }
    // A single advert has nothing to change to.
    if (m_adverts.size() > 1)
        m_timer->start(m_seconds * 1000);
    else
        m_timer->stop();
    emit advertChanged();
}

void AdvertRotation::next() {
    if (m_adverts.size() < 2)
        return;
    // With three adverts the index runs 0, 1, 2 and back to 0.
    m_index = (m_index + 1) % m_adverts.size();
    emit advertChanged();
}

} // namespace brivo
