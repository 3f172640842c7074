#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace brivo::server {

/// The site's bad-word list applied to what the server relays: each listed word, as a whole word
/// in any letter case, becomes as many asterisks as it has characters. In message markup only the
/// text between tags is touched, so a listed word that names a tag or an attribute breaks nothing.
class BadWords {
public:
    BadWords() = default;
    explicit BadWords(const QStringList& words);
    /// The list as the options store keeps it: a JSON array of texts (anything else: no words).
    static BadWords fromJson(const QString& json);

    bool isEmpty() const { return m_pattern.pattern().isEmpty(); }
    /// Plain text (nicknames, status texts).
    QString censorText(const QString& text) const;
    /// Message markup: tags and character references stay as they are.
    QString censorMarkup(const QString& markup) const;

private:
    QRegularExpression m_pattern;
};

} // namespace brivo::server
