/*
 * Converts chat markup to the rich text shown and typed text to the markup sent. parse() reads a
 * message with a strict XML reader into a tree of Nodes, keeping only known formatting and checked
 * attribute values; ParsedMarkup holds that tree, so text can be inserted by markup offset before
 * rendering. Rendering walks the tree: richBlocks() splits it into paragraphs and richInline()
 * writes what is inside them, escaping text and swapping in smiley pictures. Markup that is broken
 * or too large gives no tree, and callers see an empty optional instead of partial output.
 */
#include "util/MessageMarkup.h"

#include "util/HtmlEntities.h"

#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>
#include <vector>

namespace brivo {

namespace {

// The parsed subset. Everything else is either a transparent container (its text stays) or dropped
// with its content (scripts, styles, images, embedded objects).
struct Node {
    enum Kind { Text, Para, Font, Bold, Italic, Underline, Link, Break, Container, Drop };
    Kind kind = Container;
    QString text;         // Text
    QString color;        // Font, "#rrggbb"
    QString face;         // Font
    int size = 0;         // Font, pixels
    QString href;         // Link, only when http/https
    QString align;        // Para
    qsizetype exempt = 0; // Text: leading characters never read for smiley codes
    // Text: where it starts in the markup; element: where its start tag ends (-1 when none or
    // self-closed).
    qsizetype at = -1;
    std::vector<Node> children;
};

const QString kWrapOpen = QStringLiteral("<BRIVO-FRAGMENT>");
const QString kWrapClose = QStringLiteral("</BRIVO-FRAGMENT>");

// Expects the name in upper case. Names not listed, such as HTML, BODY or SPAN, become containers,
// so their text survives while the tag itself vanishes.
Node::Kind kindOf(const QString& upperName) {
    static const QHash<QString, Node::Kind> kinds = {
        {"P", Node::Para},        {"FONT", Node::Font},     {"B", Node::Bold},      {"STRONG", Node::Bold},
        {"I", Node::Italic},      {"EM", Node::Italic},     {"U", Node::Underline}, {"A", Node::Link},
        {"BR", Node::Break},      {"SCRIPT", Node::Drop},   {"STYLE", Node::Drop},  {"IMG", Node::Drop},
        {"IMAGE", Node::Drop},    {"HEAD", Node::Drop},     {"TITLE", Node::Drop},  {"OBJECT", Node::Drop},
        {"EMBED", Node::Drop},    {"IFRAME", Node::Drop},   {"SVG", Node::Drop},    {"VIDEO", Node::Drop},
        {"AUDIO", Node::Drop},    {"LINK", Node::Drop},     {"META", Node::Drop},   {"FRAME", Node::Drop},
        {"FRAMESET", Node::Drop}, {"TEXTAREA", Node::Drop}, {"SELECT", Node::Drop},
    };
    return kinds.value(upperName, Node::Container);
}

// XML attribute names are case-sensitive but senders may write "color" or "COLOR", so the case is
// ignored here. The first match wins; no match gives a null text.
QString attribute(const QXmlStreamAttributes& attrs, const char* upperName) {
    for (const QXmlStreamAttribute& a : attrs) {
        if (a.name().compare(QLatin1String(upperName), Qt::CaseInsensitive) == 0)
            return a.value().toString();
    }
    return {};
}

// Keeps a link only when it is an absolute http or https address with a host; otherwise the empty
// result makes the renderer show the link's text alone. The encoded form is pure ASCII, so the
// Latin-1 conversion loses nothing.
QString safeHref(const QString& href) {
    const QUrl url(href.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return {};
    return QString::fromLatin1(url.toEncoded());
}

// Takes the first family of a list, so "Arial, sans-serif" gives "Arial". The face later stands
// between apostrophes inside a style attribute, so characters that could end either one must stay
// excluded here.
QString safeFace(const QString& face) {
    QString out;
    for (QChar c : face.section(',', 0, 0).trimmed()) {
        if (out.size() >= 64)
            break;
        if (c.isLetterOrNumber() || c == ' ' || c == '_' || c == '-')
            out.append(c);
    }
    return out.trimmed();
}

void fillAttributes(Node& node, const QXmlStreamAttributes& attrs) {
    switch (node.kind) {
    case Node::Font: {
        node.color = MessageMarkup::normalizeColor(attribute(attrs, "COLOR"));
        bool ok = false;
        const int size = attribute(attrs, "SIZE").trimmed().toInt(&ok);
        // A size that is not a plain number, such as "12pt", or is not positive leaves 0, meaning
        // the surrounding size applies. Others are clamped into the allowed pixel range.
        if (ok && size > 0)
            node.size = std::clamp(size, MessageMarkup::kMinFontPx, MessageMarkup::kMaxFontPx);
        node.face = safeFace(attribute(attrs, "FACE"));
        break;
    }
    case Node::Link:
        node.href = safeHref(attribute(attrs, "HREF"));
        break;
    case Node::Para: {
        const QString align = attribute(attrs, "ALIGN").toLower();
        if (align == "center" || align == "right" || align == "justify")
            node.align = align;
        break;
    }
    default:
        break;
    }
}

// An XML declaration is legal only at the very start of a document, and parse() puts a wrapper tag
// before the markup. The result is a view into the argument, which must outlive it. Without a
// closing "?>" nothing is cut.
QStringView withoutDeclaration(const QString& markup) {
    QStringView view(markup);
    if (view.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = view.indexOf(QLatin1String("?>"));
        if (end >= 0)
            view = view.mid(end + 2);
    }
    return view;
}

// HTML's named characters, which senders use though XML does not declare them; any other name
// stays as it was written, as text.
class HtmlEntityResolver : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override {
        const QString c = HtmlEntities::character(name);
        return c.isNull() ? QStringLiteral("&amp;") + name + QLatin1Char(';') : c;
    }
};

// Parses the markup as a fragment; nullopt when it is broken or beyond the bounds.
std::optional<Node> parse(const QString& markup) {
    if (markup.size() > MessageMarkup::kMaxLength)
        return std::nullopt;
    QXmlStreamReader reader;
    // The wrapper supplies the single root XML demands, so a fragment such as "a<B>b</B>" with
    // bare text and several top-level parts can be read.
    reader.addData(kWrapOpen);
    const QStringView body = withoutDeclaration(markup);
    reader.addData(body.toString());
    // From the reader's own count of characters to the markup's.
    const qint64 shift = (markup.size() - body.size()) - kWrapOpen.size();
    reader.addData(kWrapClose);
    // With namespaces off, a prefixed tag such as "o:p" is no error for want of a declared prefix.
    reader.setNamespaceProcessing(false);
    HtmlEntityResolver entities;
    reader.setEntityResolver(&entities);

    Node root;
    // Path of open elements, the wrapper first. The pointers into children stay valid because a
    // vector grows only while its owner is on top of the stack, when no pointer to one of its
    // children is held.
    std::vector<Node*> stack;
    int elements = 0;
    int dropping = 0; // depth inside dropped elements
    while (!reader.atEnd()) {
        const qint64 tokenStart = reader.characterOffset();
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (stack.empty() && elements == 0) {
                root.at = reader.characterOffset() + shift;
                stack.push_back(&root); // the wrapper
                ++elements;
                break;
            }
            // The depth bound also limits the recursion of the rendering and search functions,
            // which go one call deeper per level. The wrapper counts as one element.
            if (++elements > MessageMarkup::kMaxElements || int(stack.size()) > MessageMarkup::kMaxDepth)
                return std::nullopt;
            Node node;
            node.kind = kindOf(reader.name().toString().toUpper());
            // Everything nested in a dropped element is counted as well, so each end tag takes one
            // off and text is kept again only after the outermost dropped element has closed.
            if (dropping > 0 || node.kind == Node::Drop) {
                ++dropping;
                node.kind = Node::Drop;
            } else {
                fillAttributes(node, reader.attributes());
            }
            node.at = reader.characterOffset() + shift;
            Node* parent = stack.back();
            parent->children.push_back(std::move(node));
            stack.push_back(&parent->children.back());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (stack.empty())
                return std::nullopt;
            if (dropping > 0)
                --dropping;
            // A self-closed tag ends where it starts: nothing stands inside it.
            if (stack.back()->at == reader.characterOffset() + shift)
                stack.back()->at = -1;
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text is attached where it occurs among its siblings, which keeps "a<B>b</B>c" in
            // order.
            if (dropping == 0 && !stack.empty()) {
                Node text;
                text.kind = Node::Text;
                text.text = reader.text().toString();
                text.at = tokenStart + shift;
                stack.back()->children.push_back(std::move(text));
            }
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // A document type or an entity left unresolved rejects the whole message.
            return std::nullopt;
        default:
            break;
        }
    }
    // An error can come after many good nodes, for instance from an unclosed tag at the end; the
    // partial tree is then discarded.
    if (reader.hasError())
        return std::nullopt;
    return root;
}

// Qt rich text -------------------------------------------------------------------------------

// What a rendering carries down the tree: the smilies to show and the font size in effect.
struct RichContext {
    const SmileyPictures* smileys = nullptr;
    int px = 0;
};

void richInline(const Node& node, QString& out, RichContext ctx);

void richChildren(const Node& node, QString& out, RichContext ctx) {
    for (const Node& child : node.children)
        richInline(child, out, ctx);
}

// The text escaped, each smiley code (longest first) after the exempt part shown as its picture.
void richText(const Node& node, QString& out, RichContext ctx) {
    if (!ctx.smileys || ctx.smileys->pictures.isEmpty()) {
        out += MessageMarkup::escape(node.text);
        return;
    }
    const QString& text = node.text;
    qsizetype exempt = node.exempt;
    // Replaces the node's own exemption when the caller points at this text's markup offset.
    // Inserted texts have offset -1, so the check for a non-negative exemptAt keeps them from
    // matching an unset one.
    if (ctx.smileys->exemptAt >= 0 && node.at == ctx.smileys->exemptAt)
        exempt = std::min(ctx.smileys->exemptLength, text.size());
    out += MessageMarkup::escape(text.left(exempt));
    // Pictures are a quarter taller than the font: 16 pixels give 20, and 13 give 16 by integer
    // division. Without a font size in effect the caller's line height is used.
    const int height = ctx.px > 0 ? ctx.px * 5 / 4 : ctx.smileys->lineHeight;
    qsizetype i = exempt;
    while (i < text.size()) {
        const std::pair<QString, QString>* found = nullptr;
        // The whole list is scanned because its order is not relied on: with ":)" and ":))" both
        // present, the text ":))" takes the longer code and then skips three characters.
        for (const auto& picture : ctx.smileys->pictures) {
            if (!picture.first.isEmpty() && QStringView(text).mid(i).startsWith(picture.first) &&
                (!found || picture.first.size() > found->first.size()))
                found = &picture;
        }
        if (!found) {
            out += MessageMarkup::escape(text.mid(i, 1));
            ++i;
            continue;
        }
        out += QStringLiteral("<img src=\"%1\" height=\"%2\" alt=\"%3\"/>")
                   .arg(MessageMarkup::escape(found->second))
                   .arg(height)
                   .arg(MessageMarkup::escape(found->first));
        i += found->first.size();
    }
}

void richInline(const Node& node, QString& out, RichContext ctx) {
    switch (node.kind) {
    case Node::Text:
        richText(node, out, ctx);
        break;
    case Node::Font: {
        QStringList style;
        if (!node.color.isEmpty())
            style << "color:" + node.color;
        if (node.size > 0) {
            style << QStringLiteral("font-size:%1px").arg(node.size);
            // The context is passed by value, so the new size reaches only this element's children
            // and siblings keep the outer one.
            ctx.px = node.size;
        }
        if (!node.face.isEmpty())
            style << "font-family:'" + node.face + "'";
        out += style.isEmpty() ? QStringLiteral("<span>") : "<span style=\"" + style.join(';') + "\">";
        richChildren(node, out, ctx);
        out += "</span>";
        break;
    }
    case Node::Bold:
        out += "<b>";
        richChildren(node, out, ctx);
        out += "</b>";
        break;
    case Node::Italic:
        out += "<i>";
        richChildren(node, out, ctx);
        out += "</i>";
        break;
    case Node::Underline:
        out += "<u>";
        richChildren(node, out, ctx);
        out += "</u>";
        break;
    case Node::Link:
        if (node.href.isEmpty()) {
            richChildren(node, out, ctx);
        } else {
            out += "<a href=\"" + MessageMarkup::escape(node.href) + "\">";
            richChildren(node, out, ctx);
            out += "</a>";
        }
        break;
    case Node::Break:
        out += "<br/>";
        break;
    // A paragraph met inside inline formatting starts no new one here: "<B><P>a</P><P>b</P></B>"
    // comes out as one bold run "ab". Only richBlocks() splits.
    case Node::Para:
    case Node::Container:
        richChildren(node, out, ctx);
        break;
    case Node::Drop:
        break;
    }
}

// Finished paragraphs and the loose inline content still being gathered between them. Callers must
// flush once more at the end or trailing loose content is lost.
struct Paragraphs {
    QStringList done;
    QString current;
    bool currentHasText = false;

    // Loose content without visible text, such as the line breaks between two P elements, is
    // discarded and makes no blank paragraph.
    void flush() {
        if (currentHasText)
            done << current;
        current.clear();
        currentHasText = false;
    }
};

// A line break counts as visible, so a lone BR outside a paragraph still produces an entry.
bool hasVisibleText(const Node& node) {
    if (node.kind == Node::Text)
        return !node.text.trimmed().isEmpty();
    if (node.kind == Node::Break)
        return true;
    if (node.kind == Node::Drop)
        return false;
    for (const Node& c : node.children) {
        if (hasVisibleText(c))
            return true;
    }
    return false;
}

// Walks block level. Containers share the same Paragraphs, so "a<DIV>b</DIV>" stays one paragraph
// "ab", while a P closes what was gathered before it and always adds an entry, even an empty one.
void richBlocks(const Node& node, Paragraphs& p, RichContext ctx) {
    for (const Node& child : node.children) {
        if (child.kind == Node::Para) {
            p.flush();
            QString para;
            richChildren(child, para, ctx);
            if (!child.align.isEmpty())
                para = "<div align=\"" + child.align + "\">" + para + "</div>";
            p.done << para;
        } else if (child.kind == Node::Container) {
            richBlocks(child, p, ctx);
        } else {
            richInline(child, p.current, ctx);
            p.currentHasText = p.currentHasText || hasVisibleText(child);
        }
    }
}

// The element whose start tag ends at `at`, in document order.
Node* elementEndingAt(Node& node, qsizetype at) {
    // Texts are skipped because they can share the offset: in "<P>hi</P>" both the P and its text
    // have 3.
    if (node.kind != Node::Text && node.at == at)
        return &node;
    for (Node& child : node.children) {
        if (Node* found = elementEndingAt(child, at))
            return found;
    }
    return nullptr;
}

} // namespace

struct ParsedMarkup::Tree {
    Node root;
};

// Defaulted here, where Tree is a complete type, because destroying or replacing the owned tree
// needs its definition.
ParsedMarkup::ParsedMarkup() = default;
ParsedMarkup::ParsedMarkup(ParsedMarkup&&) noexcept = default;
ParsedMarkup& ParsedMarkup::operator=(ParsedMarkup&&) noexcept = default;
ParsedMarkup::~ParsedMarkup() = default;

// Puts text first inside the element whose start tag ends at this offset of the original markup.
// Self-closed elements carry -1 and so are never found. Offsets of other nodes do not change, so
// several insertions can use the original positions; a later one at the same place lands in front
// of the earlier.
bool ParsedMarkup::insertText(qsizetype at, const QString& text) {
    if (!m_tree || at < 0)
        return false;
    Node* element = elementEndingAt(m_tree->root, at);
    if (!element)
        return false;
    Node inserted;
    inserted.kind = Node::Text;
    inserted.text = text;
    // The whole inserted text is exempt, so a name containing ":)" is shown as written.
    inserted.exempt = text.size();
    element->children.insert(element->children.begin(), std::move(inserted));
    return true;
}

// No value means the markup could not be read; an empty list means it was read but held nothing to
// show.
std::optional<QStringList> ParsedMarkup::toRichText(const SmileyPictures& smileys) const {
    if (!m_tree)
        return std::nullopt;
    Paragraphs p;
    richBlocks(m_tree->root, p, RichContext{&smileys, 0});
    p.flush();
    return p.done;
}

ParsedMarkup MessageMarkup::read(const QString& markup) {
    ParsedMarkup out;
    if (auto root = parse(markup))
        out.m_tree = std::make_unique<ParsedMarkup::Tree>(ParsedMarkup::Tree{std::move(*root)});
    return out;
}

bool MessageMarkup::parses(const QString& markup) {
    return read(markup).isValid();
}

std::optional<QStringList> MessageMarkup::toRichText(const QString& markup) {
    return toRichText(markup, SmileyPictures{});
}

std::optional<QStringList> MessageMarkup::toRichText(const QString& markup, const SmileyPictures& smileys) {
    return read(markup).toRichText(smileys);
}

// Each line becomes one entry, blank ones included: "a\n\nb" gives three.
QStringList MessageMarkup::plainToRichText(const QString& text) {
    QStringList out;
    for (const QString& line : text.split('\n'))
        out << escape(line);
    return out;
}

// Splits a history into marked-up entries and the plain lines between them, keeping their order.
// The search for "<HTML" is case-sensitive, so an entry in lower case is handled line by line as
// plain text.
QStringList MessageMarkup::historyToRichText(const QString& history) {
    QStringList out;
    qsizetype pos = 0;
    auto plainLines = [&out](QStringView plain) {
        if (plain.isEmpty())
            return;
        QStringList lines = plain.toString().split('\n');
        if (plain.endsWith('\n'))
            lines.removeLast(); // the separator after the last entry
        for (const QString& line : lines) {
            // A line with "<" may be a fragment without an HTML element. If it does not parse or
            // shows nothing, as with "a < b", it appears literally; if it does, its paragraphs are
            // joined so that one line stays one entry.
            const auto rich = line.contains('<') ? toRichText(line) : std::nullopt;
            if (rich && !rich->isEmpty())
                out << rich->join("<br/>");
            else
                out << escape(line);
        }
    };
    while (pos < history.size()) {
        const qsizetype start = history.indexOf(QLatin1String("<HTML"), pos);
        if (start < 0) {
            plainLines(QStringView(history).mid(pos));
            break;
        }
        plainLines(QStringView(history).mid(pos, start - pos));
        const qsizetype end = history.indexOf(QLatin1String("</HTML>"), start);
        if (end < 0)
            break; // an unterminated entry shows nothing, like any broken markup
        // 7 is the length of "</HTML>". An entry that does not parse is left out and reading goes
        // on after it.
        const qsizetype next = end + 7;
        if (const auto rich = toRichText(history.mid(start, next - start)))
            out << *rich;
        pos = next;
    }
    return out;
}

QString MessageMarkup::compose(const QString& typed, const MessageFont& font) {
    QString text = typed;
    // "\r\n" must be replaced before a lone "\r", or one line end would become two. U+2029 is the
    // paragraph separator Qt's text documents use.
    text.replace(QChar(0x2029), '\n').replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
    // What the user typed is text, whatever it looks like; only the font adds markup.
    const QString content = escape(text).replace('\n', QLatin1String("<BR/>"));
    QString color = normalizeColor(font.color);
    if (color.isEmpty())
        color = QStringLiteral("#000000");
    QString out = "<HTML><P><FONT COLOR=\"" + color + "\"";
    if (font.size > 0)
        out += QStringLiteral(" SIZE=\"%1\"").arg(font.size);
    out += ">";
    if (font.bold)
        out += "<B>";
    if (font.italic)
        out += "<I>";
    if (font.underline)
        out += "<U>";
    out += content;
    // Closed in the reverse of the opening order, since parse() accepts only properly nested tags.
    if (font.underline)
        out += "</U>";
    if (font.italic)
        out += "</I>";
    if (font.bold)
        out += "</B>";
    out += "</FONT></P></HTML>";
    return out;
}

// Short values are read as numbers and padded on the left, so "0xFF" gives "#0000ff" and "#fff"
// gives "#000fff", unlike the CSS shorthand. Empty text means no usable colour; compose() then
// takes black.
QString MessageMarkup::normalizeColor(const QString& color) {
    QString hex = color.trimmed();
    if (hex.startsWith('#'))
        hex.remove(0, 1);
    else if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex.remove(0, 2);
    if (hex.isEmpty() || hex.size() > 6)
        return {};
    for (QChar c : hex) {
        if (!c.isDigit() && !(c.toLower() >= 'a' && c.toLower() <= 'f'))
            return {};
    }
    return "#" + hex.rightJustified(6, '0').toLower();
}

// Quotes are escaped too, so the result fits in a double-quoted attribute as well as in text.
// Apostrophes pass unchanged, so attributes built from it must use double quotes.
QString MessageMarkup::escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace brivo
