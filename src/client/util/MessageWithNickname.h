#pragma once

#include "util/MessageMarkup.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brivo {

/// A message read once on its way to the screen, with its sender's nickname put in: the markup
/// as the conversation keeps it, where the nickname went, and the paragraphs shown.
class MessageWithNickname {
public:
    MessageWithNickname(const QString& nickname, const QString& message);

    /// The markup with "nickname: " after the first "<B>", else the first "<I>", else the first
    /// "<FONT ...>" tag, else the first paragraph or root tag, else in front; nullopt when the
    /// message does not parse. The nickname is escaped for markup.
    const std::optional<QString>& markup() const { return m_markup; }
    /// Where the nickname went in the message; nullopt when the message does not parse.
    std::optional<qsizetype> nicknameOffset() const { return m_offset; }
    /// The paragraphs, the nickname shown as written and the smiley codes after it as pictures;
    /// empty when the markup is broken.
    QStringList toRichText(const SmileyPictures& smileys = {}) const;

    /// Where the nickname goes in a message that parses (the markup is not read).
    static std::optional<qsizetype> offsetIn(const QString& message);

private:
    std::optional<QString> m_markup;
    std::optional<qsizetype> m_offset;
    ParsedMarkup m_parsed;
    /// The nickname could not be put into the reading: the changed markup was read instead,
    /// and the nickname is kept from the smilies by its place.
    bool m_readAgain = false;
    qsizetype m_nicknameLength = 0;
};

} // namespace brivo
