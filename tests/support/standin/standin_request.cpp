/*
 * Answers questions about a recorded HTTP request. Header names were stored lower-cased, so each
 * lookup lower-cases the wanted name too, and the cookie, bearer-token and JSON accessors are
 * built on those lookups. The free functions split a header value into parameters and cut a
 * multipart/form-data body into StandinPart entries. The server stores those entries in parts when
 * it records a request, and partsNamed and field search that list.
 */
#include "standin/standin_request.h"

#include <QUrl>
#include <QUrlQuery>

QByteArray StandinRequest::header(const QByteArray &name) const {
    // Lower-casing the wanted name makes the lookup case-insensitive against the stored lower-case
    // names. The first matching header wins, and an absent header gives an empty array.
    const QByteArray wanted = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == wanted)
            return value;
    }
    return {};
}

QList<QByteArray> StandinRequest::headerValues(const QByteArray &name) const {
    const QByteArray wanted = name.toLower();
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (key == wanted)
            values.append(value);
    }
    return values;
}

bool StandinRequest::hasHeader(const QByteArray &name) const {
    const QByteArray wanted = name.toLower();
    for (const auto &header : headers) {
        if (header.first == wanted)
            return true;
    }
    return false;
}

QList<QByteArray> StandinRequest::cookieValues(const QByteArray &name) const {
    QList<QByteArray> values;
    // Each Cookie line is split at ';' and pieces without '=' are skipped. Names are compared
    // after trimming but case-sensitively, so for "a=1; b=2" and the name b the value is 2.
    for (const QByteArray &line : headerValues("cookie")) {
        for (const QByteArray &pair : line.split(';')) {
            const int eq = pair.indexOf('=');
            if (eq < 0)
                continue;
            if (pair.left(eq).trimmed() == name)
                values.append(pair.mid(eq + 1).trimmed());
        }
    }
    return values;
}

std::optional<QByteArray> StandinRequest::cookie(const QByteArray &name) const {
    const QList<QByteArray> values = cookieValues(name);
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

std::optional<QByteArray> StandinRequest::bearerToken() const {
    const QByteArray value = header("authorization");
    // The prefix is matched case-sensitively. "bearer x" gives no token, while "Bearer " with
    // nothing after it gives an empty token.
    static const QByteArray prefix = "Bearer ";
    if (!value.startsWith(prefix))
        return std::nullopt;
    return value.mid(prefix.size());
}

std::optional<QString> StandinRequest::queryItem(const QString &key) const {
    // QUrlQuery parses the raw, still-encoded query text. An item that is present without a value
    // returns an empty string, not nullopt.
    const QUrlQuery items(query);
    if (!items.hasQueryItem(key))
        return std::nullopt;
    return items.queryItemValue(key, QUrl::FullyDecoded);
}

Json StandinRequest::json() const {
    // With exceptions disabled, a malformed or empty body yields a discarded value instead of
    // throwing; check it with is_discarded() before use.
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

QList<StandinPart> StandinRequest::partsNamed(const QString &name) const {
    QList<StandinPart> found;
    for (const StandinPart &part : parts) {
        if (part.name == name)
            found.append(part);
    }
    return found;
}

std::optional<QString> StandinRequest::field(const QString &name) const {
    for (const StandinPart &part : parts) {
        // File parts (those with a non-empty filename) are skipped, so a file of the same name
        // never supplies the text.
        if (part.name == name && !part.isFile())
            return part.text();
    }
    return std::nullopt;
}

namespace {

// Splits a header value at ';' outside double quotes.
QList<QByteArray> splitParameters(const QByteArray &value) {
    QList<QByteArray> pieces;
    QByteArray current;
    bool quoted = false;
    // A quote character toggles the quoted state and is kept in the piece; a backslash escapes
    // nothing. For form-data; name="a;b" the pieces are form-data and name="a;b" (with its leading
    // space).
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            pieces.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    // The last piece is appended even when it is empty, so a trailing ';' yields one empty piece.
    pieces.append(current);
    return pieces;
}

// Form writers escape '"' as %22 rather than with a backslash, so a quoted value is taken literally.
QByteArray unquote(const QByteArray &raw) {
    // Quotes are removed only when the value is at least two bytes long and both starts and ends
    // with '"'. A lone '"' stays as it is.
    if (raw.size() < 2 || !raw.startsWith('"') || !raw.endsWith('"'))
        return raw;
    return raw.mid(1, raw.size() - 2);
}

// Undoes the escapes a form writer applies to names: %22 for '"', %0D for CR, %0A for LF.
QByteArray undoFormEscapes(QByteArray text) {
    static const struct {
        const char *escape;
        char plain;
    } escapes[] = {{"%22", '"'}, {"%0D", '\r'}, {"%0d", '\r'}, {"%0A", '\n'}, {"%0a", '\n'}};
    // Each listed escape is replaced everywhere, one after another. Both letter cases are handled
    // for the CR and LF escapes.
    for (const auto &e : escapes)
        text.replace(e.escape, QByteArray(1, e.plain));
    return text;
}

} // namespace

std::optional<QString> headerParameter(const QByteArray &headerValue, const QByteArray &name) {
    const QByteArray wanted = name.toLower();
    const QByteArray wantedExtended = wanted + '*';
    std::optional<QString> plain;
    const QList<QByteArray> pieces = splitParameters(headerValue);
    // Starting at index 1 also skips the media type of a Content-Type value such as
    // multipart/form-data.
    for (qsizetype i = 1; i < pieces.size(); ++i) { // the first piece is the disposition type
        const QByteArray piece = pieces.at(i).trimmed();
        const int eq = piece.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = piece.left(eq).trimmed().toLower();
        const QByteArray value = piece.mid(eq + 1).trimmed();
        if (key == wantedExtended) {
            // charset'language'percent-encoded-text; the extended form wins over the plain one.
            const int firstQuote = value.indexOf('\'');
            const int secondQuote = firstQuote < 0 ? -1 : value.indexOf('\'', firstQuote + 1);
            if (secondQuote < 0)
                continue;
            // The charset is ignored and the decoded bytes are always read as UTF-8, so
            // UTF-8''a%20b.txt gives "a b.txt". A value without two apostrophes was skipped above.
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value.mid(secondQuote + 1)));
        }
        // Only the first plain occurrence is kept, and it is returned only if no usable extended
        // form appears.
        if (key == wanted && !plain)
            plain = QString::fromUtf8(undoFormEscapes(unquote(value)));
    }
    return plain;
}

QList<StandinPart> parseMultipartBody(const QByteArray &contentType, const QByteArray &body) {
    QList<StandinPart> parts;
    // The media type check is case-insensitive and matches a prefix.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return parts;
    const std::optional<QString> boundaryParam = headerParameter(contentType, "boundary");
    if (!boundaryParam || boundaryParam->isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundaryParam->toUtf8();
    // Every delimiter after the first must follow a line break. That line break belongs to the
    // delimiter, not to the body of the part before it.
    const QByteArray innerDelimiter = "\r\n" + delimiter;

    // Anything before the first delimiter, such as a preamble, is ignored, so the body need not
    // start with a delimiter.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return parts;
    pos += delimiter.size();
    while (true) {
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        // Skip transport padding and the line break after the delimiter.
        while (pos < body.size() && (body.at(pos) == ' ' || body.at(pos) == '\t'))
            ++pos;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // If a part's header block or the delimiter after it is missing, the loop ends and returns
        // the parts found so far. A truncated body therefore loses its last part.
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            break;
        const qsizetype next = body.indexOf(innerDelimiter, headerEnd + 4);
        if (next < 0)
            break;

        StandinPart part;
        // Header lines are split at LF and then trimmed, which also strips the CR of each CRLF.
        const QList<QByteArray> headerLines = body.mid(pos, headerEnd - pos).split('\n');
        for (QByteArray line : headerLines) {
            line = line.trimmed();
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                part.name = headerParameter(value, "name").value_or(QString());
                part.filename = headerParameter(value, "filename").value_or(QString());
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        // Example with boundary XY: a body of --XY, CRLF, a Content-Disposition line naming a,
        // CRLF CRLF, hi, CRLF, --XY-- gives one part named a with body hi, and the loop stops at
        // the trailing --.
        part.body = body.mid(headerEnd + 4, next - (headerEnd + 4));
        parts.append(part);
        // pos now sits just past the boundary, where a following -- marks the closing delimiter.
        pos = next + innerDelimiter.size();
    }
    return parts;
}
