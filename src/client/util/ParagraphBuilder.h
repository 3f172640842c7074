#pragma once

#include "util/MessageInputField.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

namespace brivo {

/// A notice paragraph: bold text runs and nickname links at the default font size.
class NoticeParagraph {
public:
    struct Run {
        QString text;
        bool nickname = false; ///< a link that addresses this user in the input
    };

    QList<Run> runs;
    int fontSize = 0;
    QPointer<MessageInputField> input;

    /// The paragraph as Qt rich text; nickname links are "brivo-nick:<run index>".
    QString toRichText() const;
    /// The text as shown, without markup.
    QString plainText() const;
    /// Handles a link of this paragraph: appends "nickname: " to the input. False for other links.
    bool activateLink(const QString& href) const;

    static constexpr const char* kLinkScheme = "brivo-nick";
};

/// Puts nicknames into message markup and builds notice paragraphs.
class ParagraphBuilder {
public:
    /// The markup with "clientName: " after the first "<B>", else the first "<I>", else the first
    /// "<FONT ...>" tag; nullopt when the markup does not parse. The name is escaped for markup.
    static std::optional<QString> getHtmlWithNickname(const QString& clientName, const QString& message);
    /// Where getHtmlWithNickname puts the nickname; nullopt when the markup is broken.
    static std::optional<qsizetype> nicknameOffset(const QString& message);

    /// A notice from a template holding "%username%", with an optional " - country" run.
    static NoticeParagraph getServiceMessageWithNickname(const QString& clientName, const QString& message,
                                                         MessageInputField* messageInputField,
                                                         const QString& country = {});

    /// A notice of plain text (the client's own words, no nickname).
    static NoticeParagraph getServiceMessage(const QString& message, MessageInputField* messageInputField);

    /// A notice made of two nickname links with `message` between them (subject, then moderator).
    static NoticeParagraph getServiceMessageWithTwoNicknames(const QString& clientName1,
                                                             const QString& clientName2,
                                                             const QString& message,
                                                             MessageInputField* messageInputField);
};

} // namespace brivo
