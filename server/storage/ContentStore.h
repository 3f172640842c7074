#pragma once

#include <QString>
#include <QVariantList>

namespace brivo::server {

class Database;

/// Site content: the appearance template and the smilies.
/// Smiley record: "text" (the code typed), "image" (file name under "/images/", may be empty).
class ContentStore {
public:
    explicit ContentStore(Database& db)
        : m_db(db) {}

    /// The active appearance template (JSON object text), "" when none.
    QString activeTemplate() const;
    /// Stores text as the active template; earlier ones are kept inactive. Refuses text that is not a
    /// JSON object (or is larger than 256 KiB).
    bool saveTemplate(const QString& text);

    /// Smilies in their display order.
    QVariantList smilies() const;
    /// Appends a smiley; false when the code is empty or taken.
    bool addSmiley(const QString& text, const QString& image);
    bool removeSmiley(const QString& text);
    /// Gives a smiley a new code, keeping its image and place; false when missing or the code is taken.
    bool changeSmiley(const QString& text, const QString& newText);

private:
    Database& m_db;
};

} // namespace brivo::server
