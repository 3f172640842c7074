#include "util/ParagraphBuilder.h"

#include "chat/client/Options.h"
#include "util/MessageMarkup.h"

namespace brivo {

namespace {

constexpr auto kPlaceholder = "%username%";

int noticeFontSize() {
    const int size = Options::getInstance()->defaultFontSize();
    return size > 0 ? size : 12;
}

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

} // namespace

std::optional<qsizetype> ParagraphBuilder::nicknameOffset(const QString& message) {
    if (!MessageMarkup::parses(message))
        return std::nullopt;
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

std::optional<QString> ParagraphBuilder::getHtmlWithNickname(const QString& clientName,
                                                             const QString& message) {
    const auto at = nicknameOffset(message);
    if (!at)
        return std::nullopt;
    QString out = message;
    out.insert(*at, MessageMarkup::escape(clientName) + QStringLiteral(": "));
    return out;
}

NoticeParagraph ParagraphBuilder::getServiceMessageWithNickname(const QString& clientName,
                                                                const QString& message,
                                                                MessageInputField* messageInputField,
                                                                const QString& country) {
    NoticeParagraph p;
    p.fontSize = noticeFontSize();
    p.input = messageInputField;
    const QStringList pieces = message.split(QLatin1String(kPlaceholder));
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
        if (run.text.isEmpty())
            continue;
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

bool NoticeParagraph::activateLink(const QString& href) const {
    const QString prefix = QLatin1String(kLinkScheme) + ':';
    if (!href.startsWith(prefix))
        return false;
    bool ok = false;
    const int index = href.mid(prefix.size()).toInt(&ok);
    if (!ok || index < 0 || index >= runs.size() || !runs[index].nickname)
        return false;
    if (input)
        input->appendText(runs[index].text + QStringLiteral(": "));
    return true;
}

} // namespace brivo
