#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace brivo {

/// Font settings that outgoing markup carries.
struct MessageFont {
    QString color; ///< six hex digits, with or without "0x"
    int size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

/// Smiley codes to show as pictures in a message's text (never in its tags or attributes).
struct SmileyPictures {
    QList<std::pair<QString, QString>> pictures; ///< code as typed, picture address
    qsizetype exemptAt = -1;                     ///< markup offset of a text read as typed (the nickname)
    qsizetype exemptLength = 0;                  ///< its length in characters once read
    int lineHeight = 16;                         ///< picture height where no font size is given
};

/// Markup read once, for the steps after the reading to share.
class ParsedMarkup {
public:
    ParsedMarkup();
    ParsedMarkup(ParsedMarkup&&) noexcept;
    ParsedMarkup& operator=(ParsedMarkup&&) noexcept;
    ~ParsedMarkup();

    /// The markup was well formed and within the bounds.
    bool isValid() const { return m_tree != nullptr; }
    /// Puts `text` where the markup offset `at` is, as if it had been written there, and keeps it
    /// from being read for smiley codes. Only an offset just after a start tag takes text this
    /// way; false elsewhere (inside a comment, an attribute, a self-closed tag), and nothing
    /// changes.
    bool insertText(qsizetype at, const QString& text);
    /// The paragraphs, as MessageMarkup::toRichText gives them; nullopt when not valid.
    std::optional<QStringList> toRichText(const SmileyPictures& smileys = {}) const;

private:
    friend class MessageMarkup;
    struct Tree;
    std::unique_ptr<Tree> m_tree;
};

/// The message markup: an upper-case HTML subset (HTML, P, FONT with COLOR/SIZE/FACE, B, I, U,
/// A with an http/https HREF, BR), read as an XML fragment. Received markup is rebuilt element by
/// element into the rich text Qt Quick renders, so nothing outside the subset (scripts, images,
/// styles, other link schemes) ever reaches the renderer. Work is bounded by kMaxLength,
/// kMaxDepth and kMaxElements; markup beyond them counts as broken.
class MessageMarkup {
public:
    static constexpr int kMaxLength = 64 * 1024;
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxElements = 2048;
    static constexpr int kMinFontPx = 6;
    static constexpr int kMaxFontPx = 72;

    /// True when the text is a well-formed XML fragment within the bounds.
    static bool parses(const QString& markup);
    /// Reads the markup once; what is read serves every later step.
    static ParsedMarkup read(const QString& markup);

    /// Received markup as rich-text paragraphs (one per P, text outside P gets its own);
    /// nullopt when the markup is broken, which the caller shows as nothing.
    static std::optional<QStringList> toRichText(const QString& markup);
    /// The same, with the smiley codes in its text shown as their pictures.
    static std::optional<QStringList> toRichText(const QString& markup, const SmileyPictures& smileys);

    /// A history text (markup entries and plain lines, one after the other) as paragraphs.
    static QStringList historyToRichText(const QString& history);

    /// Plain text as rich-text paragraphs, one per line, every character shown as typed.
    static QStringList plainToRichText(const QString& text);

    /// The outgoing markup for typed text: every character is sent as typed (a typed "<U>" is
    /// text, not underlining); the font applies to the whole message.
    static QString compose(const QString& typed, const MessageFont& font);

    /// "#rrggbb" for six (or fewer) hex digits with or without "0x"; empty when not a colour.
    static QString normalizeColor(const QString& color);

    /// Escapes &, <, > and " for text and attribute values.
    static QString escape(const QString& text);
};

} // namespace brivo
