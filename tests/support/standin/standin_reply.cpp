#include "standin/standin_reply.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QtEndian>

QByteArray jsonBytes(const Json &value) {
    // An indent of -1 writes compact JSON with no newlines. The replace handler turns invalid
    // UTF-8 in strings into replacement characters instead of throwing, so a malformed string
    // still yields a body.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStd(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QString fromStd(const std::string &text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

ScriptedReply ScriptedReply::json(const Json &body, int status) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = jsonBytes(body);
    return reply;
}

ScriptedReply ScriptedReply::raw(const QByteArray &body, const QByteArray &contentType, int status) {
    ScriptedReply reply;
    reply.status = status;
    reply.contentType = contentType;
    reply.body = body;
    return reply;
}

ScriptedReply ScriptedReply::streamed(const QByteArray &head, qint64 size, const QByteArray &contentType,
                                      Framing framing) {
    // A head longer than size is cut to size, so nothing is left to stream. For example, an 8-byte
    // head with size 4 keeps 4 bytes, and streamBody then has zero bytes remaining.
    ScriptedReply reply = raw(head.left(size), contentType);
    reply.streamedSize = size;
    reply.framing = framing;
    return reply;
}

ScriptedReply ScriptedReply::detail(const QString &text, int status) {
    Json body = Json::object();
    body["detail"] = toStd(text);
    return json(body, status);
}

ScriptedReply ScriptedReply::fieldErrors(const Json &errors) {
    return json(errors, 400);
}

ScriptedReply ScriptedReply::notFound() {
    return detail(QStringLiteral("Not found."), 404);
}

ScriptedReply ScriptedReply::unauthorized(const QString &text) {
    return detail(text, 401);
}

ScriptedReply &ScriptedReply::withCookie(const QByteArray &setCookieLine) {
    setCookies.append(setCookieLine);
    return *this;
}

ScriptedReply &ScriptedReply::withHeader(const QByteArray &name, const QByteArray &value) {
    headers.append({name, value});
    return *this;
}

ScriptedReply &ScriptedReply::delayed(int ms) {
    delayMs = ms;
    return *this;
}

ScriptedReply &ScriptedReply::trickled(int msPerByte) {
    trickleMs = msPerByte;
    return *this;
}

ScriptedReply &ScriptedReply::cutOffAfter(qint64 bytes) {
    cutAt = bytes;
    return *this;
}

ScriptedReply &ScriptedReply::onlyOnce() {
    once = true;
    return *this;
}

QByteArray gzipBytes(const QByteArray &data) {
    // qCompress gives a 4-byte length, the zlib header (2 bytes), the deflate stream and an Adler-32
    // (4 bytes); gzip wraps the same stream in a header of its own and a CRC-32 and length.
    const QByteArray zlib = qCompress(data, 9);
    // Skips the 6 leading bytes (the length and the zlib header) and drops the 4-byte Adler-32 at
    // the end. A 100-byte qCompress result leaves bytes 6 to 95, which is 90 bytes of deflate
    // data.
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    // The CRC-32 of the uncompressed data is computed bit by bit. Each byte is folded in, then
    // eight shift-and-conditional-xor steps run. The register starts at all ones and is inverted
    // when it is written out.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    const auto littleEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    // After the deflate data, gzip stores the CRC and then the original size modulo 2^32, both
    // little-endian.
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10) + deflate +
           littleEndian(crc ^ 0xFFFFFFFFu) + littleEndian(quint32(data.size()));
}

QByteArray drawnOnce(const QString &key, const std::function<QByteArray()> &draw) {
    // The cache and the lock are shared by every caller for the life of the process, and no entry
    // is ever evicted.
    static QMutex guard;
    static QHash<QString, QByteArray> drawn;
    QMutexLocker lock(&guard);
    auto found = drawn.constFind(key);
    if (found == drawn.constEnd())
        found = drawn.insert(key, draw());
    return *found;
}

QByteArray imageBytes(const QImage &image, const char *format) {
    QByteArray bytes;
    // The QBuffer writes straight into bytes, so bytes holds the encoding once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngBytes(const QImage &image) {
    return imageBytes(image, "PNG");
}
