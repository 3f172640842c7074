/*
 * Builds notice paragraphs as lists of text runs, writes them as Qt rich text and answers clicks
 * on the nicknames in them. The getServiceMessage methods fill the runs, the font size and the
 * input field; toRichText then writes a nickname run as a link holding its index, and activateLink
 * reads that index back. The runs must therefore keep their order between the two calls. For chat
 * messages, the markup and the nickname's offset both come from MessageWithNickname, so they agree
 * on the place.
 */
#include "util/ParagraphBuilder.h"

#include "chat/client/Options.h"
#include "util/MessageMarkup.h"
#include "util/MessageWithNickname.h"

namespace brivo {

namespace {

constexpr auto kPlaceholder = "%username%";

int noticeFontSize() {
    // A default size of zero or less falls back to 12 pixels.
    const int size = Options::getInstance()->defaultFontSize();
    return size > 0 ? size : 12;
}

} // namespace

std::optional<qsizetype> ParagraphBuilder::nicknameOffset(const QString& message) {
    // offsetIn only searches for tags and does not read the markup, so broken markup has to be
    // turned away first.
    if (!MessageMarkup::parses(message))
        return std::nullopt;
    return MessageWithNickname::offsetIn(message);
}

std::optional<QString> ParagraphBuilder::getHtmlWithNickname(const QString& clientName,
                                                             const QString& message) {
    // markup() gives a reference into this temporary object; returning by value copies the text
    // out before the object is destroyed.
    return MessageWithNickname(clientName, message).markup();
}

NoticeParagraph ParagraphBuilder::getServiceMessageWithNickname(const QString& clientName,
                                                                const QString& message,
                                                                MessageInputField* messageInputField,
                                                                const QString& country) {
    NoticeParagraph p;
    p.fontSize = noticeFontSize();
    p.input = messageInputField;
    const QStringList pieces = message.split(QLatin1String(kPlaceholder));
    // For "%username% left" the pieces are "" and " left", so the runs are "", the name and "
    // left", with the name as run 1. Without the placeholder the name follows the whole text.
    p.runs.append({pieces.value(0), false});
    p.runs.append({clientName, true});
    if (pieces.size() > 1)
        p.runs.append({pieces.value(1), false});
    if (!country.isEmpty())
        p.runs.append({QStringLiteral(" - ") + country, false});
    return p;
}

NoticeParagraph ParagraphBuilder::getServiceMessage(const QString& message,
                                                    MessageInputField* messageInputField) {
    NoticeParagraph p;
    p.fontSize = noticeFontSize();
    p.input = messageInputField;
    p.runs = {{message, false}};
    return p;
}

NoticeParagraph ParagraphBuilder::getServiceMessageWithTwoNicknames(const QString& clientName1,
                                                                    const QString& clientName2,
                                                                    const QString& message,
                                                                    MessageInputField* messageInputField) {
    NoticeParagraph p;
    p.fontSize = noticeFontSize();
    p.input = messageInputField;
    p.runs = {{clientName1, true}, {message, false}, {clientName2, true}};
    return p;
}

QString NoticeParagraph::toRichText() const {
    QString out = QStringLiteral("<span style=\"font-weight:bold;font-size:%1px\">").arg(fontSize);
    for (int i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        // A skipped run still counts in i, so a link's number stays the position in runs that
        // activateLink looks up.
        if (run.text.isEmpty())
            continue;
        // The name is filled in last, so a "%1" typed in a nickname is not taken for a place
        // marker.
        if (run.nickname) {
            // Never underlined; its colour is the screen's link colour of notices, which reads
            // on the template's panel (a fixed black did not on dark ones).
            out += QStringLiteral("<a href=\"%1:%2\" style=\"text-decoration:none\">"
                                  "<span style=\"text-decoration:none\">%3</span></a>")
                       .arg(QLatin1String(kLinkScheme))
                       .arg(i)
                       .arg(MessageMarkup::escape(run.text));
        } else {
            out += MessageMarkup::escape(run.text);
        }
    }
    out += "</span>";
    return out;
}

QString NoticeParagraph::plainText() const {
    QString out;
    for (const Run& run : runs)
        out += run.text;
    return out;
}

// With "brivo-nick:1" the prefix takes 11 characters and the rest gives index 1. A rest that is no
// number, an index outside the list or a run that is no nickname gives false.
bool NoticeParagraph::activateLink(const QString& href) const {
    const QString prefix = QLatin1String(kLinkScheme) + ':';
    if (!href.startsWith(prefix))
        return false;
    bool ok = false;
    const int index = href.mid(prefix.size()).toInt(&ok);
    if (!ok || index < 0 || index >= runs.size() || !runs[index].nickname)
        return false;
    // The QPointer turns null when the field is destroyed; the link still counts as handled then.
    if (input)
        input->appendText(runs[index].text + QStringLiteral(": "));
    return true;
}

} // namespace brivo
