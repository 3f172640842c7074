/*
 * Splits a multipart/form-data body that is already in memory into its fields. boundary takes the
 * separator from the Content-Type header, and parse needs that value to walk the body from one
 * delimiter to the next. Quoted parameters are read by the same helpers for the request header and
 * for the part headers. Failure gives nullopt and never a partial list.
 */
#include "server/web/MultipartParser.h"

namespace brivo::server {

namespace {

// Value of a parameter (name="value" or name=value) in a header value; nullopt when absent.
std::optional<QByteArray> parameter(const QByteArray& header, const QByteArray& name) {
    // The scan starts at the first semicolon, which skips the leading media type or "form-data".
    // Keys are lowered before the comparison, so name must be given in lower case.
    qsizetype pos = 0;
    while (pos < header.size()) {
        const qsizetype semi = header.indexOf(';', pos);
        if (semi < 0)
            break;
        qsizetype start = semi + 1;
        while (start < header.size() && (header[start] == ' ' || header[start] == '\t'))
            ++start;
        const qsizetype eq = header.indexOf('=', start);
        if (eq < 0)
            break;
        const QByteArray key = header.mid(start, eq - start).trimmed().toLower();
        qsizetype valueStart = eq + 1;
        QByteArray value;
        qsizetype next;
        if (valueStart < header.size() && header[valueStart] == '"') {
            // Quoted string with backslash escapes.
            qsizetype i = valueStart + 1;
            for (; i < header.size() && header[i] != '"'; ++i) {
                // The backslash is dropped and the character after it kept, so an escaped quote
                // does not end the value.
                if (header[i] == '\\' && i + 1 < header.size())
                    ++i;
                value.append(header[i]);
            }
            if (i >= header.size())
                return std::nullopt; // unterminated
            // Going on after the closing quote keeps semicolons inside the quotes from starting a
            // parameter: in name="a;b"; filename=x the value of name is a;b.
            next = i + 1;
        } else {
            next = header.indexOf(';', valueStart);
            if (next < 0)
                next = header.size();
            value = header.mid(valueStart, next - valueStart).trimmed();
        }
        if (key == name)
            return value;
        pos = next;
    }
    return std::nullopt;
}

// True when every quoted string in a header value is closed.
bool quotesClosed(const QByteArray& value) {
    bool inQuotes = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash escapes only inside quotes; there the next character is skipped, so an
        // escaped quote does not flip the state.
        if (inQuotes && value[i] == '\\')
            ++i;
        else if (value[i] == '"')
            inQuotes = !inQuotes;
    }
    return !inQuotes;
}

} // namespace

std::optional<QByteArray> MultipartParser::boundary(const QByteArray& contentType) {
    const qsizetype semi = contentType.indexOf(';');
    const QByteArray type = contentType.left(semi < 0 ? contentType.size() : semi).trimmed().toLower();
    if (type != "multipart/form-data" || !quotesClosed(contentType))
        return std::nullopt;
    const auto b = parameter(contentType, "boundary");
    if (!b || b->isEmpty() || b->size() > kMaxBoundaryLength)
        return std::nullopt;
    // Only printable ASCII passes, the space included.
    for (char c : *b) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            return std::nullopt;
    }
    return b;
}

std::optional<QList<MultipartParser::Part>> MultipartParser::parse(const QByteArray& body,
                                                                   const QByteArray& boundary) {
    if (boundary.isEmpty() || boundary.size() > kMaxBoundaryLength)
        return std::nullopt;
    // The line break before a later delimiter belongs to the delimiter, not to the content: in "x"
    // CRLF "--b" with boundary b, the data is "x".
    const QByteArray dash = "--" + boundary;
    const QByteArray delimiter = "\r\n" + dash;
    QList<Part> parts;

    // The first delimiter may open the body without a leading line break.
    qsizetype pos;
    if (body.startsWith(dash)) {
        pos = dash.size();
    } else {
        // Anything before the first delimiter is preamble and is dropped.
        const qsizetype first = body.indexOf(delimiter);
        if (first < 0)
            return std::nullopt;
        pos = first + delimiter.size();
    }
    for (;;) {
        // After a delimiter: "--" closes the body, CRLF opens a part.
        if (body.mid(pos, 2) == "--")
            return parts;
        // Transport padding before the line break is allowed.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t'))
            ++pos;
        // Other text after the delimiter refuses the body instead of counting as content: with
        // boundary ab, a line "--abc" stops here at the c.
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        // Tested when a part opens, so kMaxParts parts and a closing delimiter pass, and one part
        // more fails.
        if (parts.size() >= kMaxParts)
            return std::nullopt;

        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        // Without header lines the blank line comes at once, and the next double line break would
        // lie in the content. Such a part is still refused below, as it has no
        // Content-Disposition.
        const bool noHeaders = body.mid(pos, 2) == "\r\n";
        if (!noHeaders && (headerEnd < 0 || headerEnd - pos > kMaxPartHeaderBytes))
            return std::nullopt;
        const QByteArray headerBlock = noHeaders ? QByteArray() : body.mid(pos, headerEnd - pos);
        const qsizetype contentStart = noHeaders ? pos + 2 : headerEnd + 4;
        // Each part must be followed by a delimiter, so a body cut off inside its content is
        // refused.
        const qsizetype next = body.indexOf(delimiter, contentStart);
        if (next < 0)
            return std::nullopt;

        Part part;
        bool hasDisposition = false;
        for (const QByteArray& rawLine : headerBlock.split('\n')) {
            // Splitting at LF leaves a CR at the end of each line, which trimmed removes.
            const QByteArray line = rawLine.trimmed();
            if (line.isEmpty())
                continue;
            const qsizetype colon = line.indexOf(':');
            // Refuses lines without a colon and lines with an empty name.
            if (colon <= 0)
                return std::nullopt;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                if (!value.toLower().startsWith("form-data") || !quotesClosed(value))
                    return std::nullopt;
                hasDisposition = true;
                // A missing name gives an empty string, not a refusal. hasFileName tells a file
                // field sent with filename="" from a plain field, as fileName is empty for both.
                part.name = QString::fromUtf8(parameter(value, "name").value_or(QByteArray()));
                if (const auto file = parameter(value, "filename")) {
                    part.hasFileName = true;
                    part.fileName = QString::fromUtf8(*file);
                }
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        if (!hasDisposition)
            return std::nullopt;
        part.data = body.mid(contentStart, next - contentStart);
        parts.append(part);
        // Back to the state the loop expects at its top: pos just behind a delimiter.
        pos = next + delimiter.size();
    }
}

} // namespace brivo::server
