#include "util/MessageWithNickname.h"

namespace brivo {

namespace {

// Offset just after the first opening tag whose text starts with `tagStart` (e.g. "<P" matches
// "<P>" and "<P ALIGN=..>" but not "<PRE>"), or -1.
qsizetype afterOpeningTag(const QString& markup, QLatin1String tagStart) {
    qsizetype from = 0;
    while (true) {
        const qsizetype at = markup.indexOf(tagStart, from);
        if (at < 0)
            return -1;
        const qsizetype next = at + tagStart.size();
        if (next < markup.size() && (markup[next] == '>' || markup[next] == ' ' || markup[next] == '/')) {
            const qsizetype close = markup.indexOf('>', next);
            return close < 0 ? -1 : close + 1;
        }
        from = next;
    }
}

// Text that an XML reader gives back unchanged: no line-end to normalise, no character XML
// refuses, no surrogate.
bool readsAsWritten(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\r' || (u < 0x20 && u != '\t' && u != '\n') || c.isSurrogate() || u >= 0xFFFE)
            return false;
    }
    return true;
}

} // namespace

std::optional<qsizetype> MessageWithNickname::offsetIn(const QString& message) {
    qsizetype at = message.indexOf(QLatin1String("<B>"));
    if (at >= 0) {
        at += 3;
    } else if ((at = message.indexOf(QLatin1String("<I>"))) >= 0) {
        at += 3;
    } else if ((at = message.indexOf(QLatin1String("<FONT"))) >= 0) {
        at = message.indexOf('>', at);
        if (at < 0)
            return std::nullopt;
        at += 1;
    } else {
        // Markup of another kind of client: after its first paragraph or root tag, else in front.
        at = afterOpeningTag(message, QLatin1String("<P"));
        if (at < 0)
            at = afterOpeningTag(message, QLatin1String("<HTML"));
        if (at < 0)
            at = 0;
    }
    return at;
}

MessageWithNickname::MessageWithNickname(const QString& nickname, const QString& message)
    : m_parsed(MessageMarkup::read(message)) {
    if (!m_parsed.isValid())
        return;
    m_offset = offsetIn(message);
    if (!m_offset)
        return;
    const QString written = MessageMarkup::escape(nickname) + QStringLiteral(": ");
    const QString read = nickname + QStringLiteral(": ");
    m_markup = message;
    m_markup->insert(*m_offset, written);
    m_nicknameLength = read.size();
    // The nickname lands in the text nearly always; where it does not (a comment, an attribute
    // value, a self-closed tag) or would not read back as written, the markup with it is read
    // as it stands, which is what the screen would show of it.
    if (m_markup->size() > MessageMarkup::kMaxLength || !readsAsWritten(read) ||
        !m_parsed.insertText(*m_offset, read)) {
        m_parsed = MessageMarkup::read(*m_markup);
        m_readAgain = true;
    }
}

QStringList MessageWithNickname::toRichText(const SmileyPictures& smileys) const {
    // The nickname keeps itself from the smilies in the reading; read again, by its place.
    SmileyPictures placed = smileys;
    placed.exemptAt = m_readAgain ? m_offset.value_or(-1) : -1;
    placed.exemptLength = m_nicknameLength;
    return m_parsed.toRichText(placed).value_or(QStringList());
}

} // namespace brivo
