#include "server/BadWords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace brivo::server {

namespace {
// Longest list and word taken: the pattern stays small whatever an administrator pastes in.
constexpr int kMaxWords = 2000;
constexpr int kMaxWordChars = 100;

QString stars(const QString& word) {
    return QString(static_cast<int>(word.toUcs4().size()), QLatin1Char('*'));
}
} // namespace

BadWords::BadWords(const QStringList& words) {
    QStringList parts;
    for (const QString& w : words) {
        const QString word = w.trimmed();
        if (word.isEmpty() || word.size() > kMaxWordChars || parts.size() >= kMaxWords)
            continue;
        parts.append(QRegularExpression::escape(word));
    }
    if (parts.isEmpty())
        return;
    // Longer words first, so "ass" does not hide "asshat" when both are listed.
    std::sort(parts.begin(), parts.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // A whole word: no letter, digit, mark or underscore right before or after it.
    m_pattern = QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}_])(?:%1)(?![\\p{L}\\p{M}\\p{N}_])")
                                       .arg(parts.join(QLatin1Char('|'))),
                                   QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::UseUnicodePropertiesOption);
    m_pattern.optimize();
}

BadWords BadWords::fromJson(const QString& json) {
    QStringList words;
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array())
        if (v.isString())
            words.append(v.toString());
    return BadWords(words);
}

QString BadWords::censorText(const QString& text) const {
    if (isEmpty() || text.isEmpty() || !m_pattern.isValid())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    auto it = m_pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        out += stars(m.captured());
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out;
}

QString BadWords::censorMarkup(const QString& markup) const {
    if (isEmpty() || markup.isEmpty())
        return markup;
    // Tags and character references are kept; the text runs between them are censored.
    static const QRegularExpression kept(QStringLiteral("<[^<>]*>|&#?[A-Za-z0-9]+;"));
    QString out;
    out.reserve(markup.size());
    qsizetype at = 0;
    auto it = kept.globalMatch(markup);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += censorText(markup.mid(at, m.capturedStart() - at));
        out += m.captured();
        at = m.capturedEnd();
    }
    out += censorText(markup.mid(at));
    return out;
}

} // namespace brivo::server
