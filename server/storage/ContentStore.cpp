/*
 * Stores the appearance template and the smilies. Saving a template adds a row and moves the
 * active mark to it, so earlier bodies stay in the table. Smilies are addressed by their trimmed
 * code, which the table keeps unique.
 */
#include "server/storage/ContentStore.h"

#include "server/storage/Database.h"

#include <QJsonDocument>

namespace brivo::server {

namespace {
constexpr int kMaxTemplateBytes = 256 * 1024;
}

QString ContentStore::activeTemplate() const {
    auto q =
        m_db.exec(QStringLiteral("SELECT body FROM templates WHERE active = 1 ORDER BY id DESC LIMIT 1"));
    return q && q->next() ? q->value(0).toString() : QString();
}

bool ContentStore::saveTemplate(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 262144 bytes pass, one more is refused before
    // any parsing.
    if (bytes.size() > kMaxTemplateBytes)
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    // Both statements succeed or neither does; otherwise a failed insert would leave the site with
    // no active template.
    return m_db.transaction([&] {
        return m_db.exec(QStringLiteral("UPDATE templates SET active = 0")) &&
               m_db.exec(QStringLiteral("INSERT INTO templates (body, active, saved_at) VALUES (?, 1, ?)"),
                         {text, Database::toDbTime(QDateTime::currentDateTimeUtc())});
    });
}

QVariantList ContentStore::smilies() const {
    QVariantList list;
    auto q = m_db.exec(QStringLiteral("SELECT code, image FROM smilies ORDER BY position, id"));
    while (q && q->next()) {
        QVariantMap m;
        m.insert(QStringLiteral("text"), q->value(0).toString());
        m.insert(QStringLiteral("image"), q->value(1).toString());
        list.append(m);
    }
    return list;
}

bool ContentStore::addSmiley(const QString& text, const QString& image) {
    if (text.trimmed().isEmpty())
        return false;
    // The new position is one past the highest: 1 in an empty table, 6 after 1, 2 and 5. A taken
    // code breaks the unique key, so exec() gives nullopt.
    return m_db
        .exec(QStringLiteral("INSERT INTO smilies (code, image, position) "
                             "SELECT ?, ?, COALESCE(MAX(position), 0) + 1 FROM smilies"),
              {text.trimmed(), image})
        .has_value();
}

bool ContentStore::changeSmiley(const QString& text, const QString& newText) {
    if (newText.trimmed().isEmpty())
        return false;
    // OR IGNORE turns a clash with another smiley's code into zero changed rows, the same result
    // as a missing smiley.
    auto q = m_db.exec(QStringLiteral("UPDATE OR IGNORE smilies SET code = ? WHERE code = ?"),
                       {newText.trimmed(), text.trimmed()});
    return q && q->numRowsAffected() == 1;
}

bool ContentStore::removeSmiley(const QString& text) {
    auto q = m_db.exec(QStringLiteral("DELETE FROM smilies WHERE code = ?"), {text.trimmed()});
    return q && q->numRowsAffected() == 1;
}

} // namespace brivo::server
