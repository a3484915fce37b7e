// Uploaded and seeded files, served under /media/.
#include "standin/standin_media.h"

#include "standin/standin_chat.h"
#include "standin/standin_routes.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <QtEndian>

namespace {
// RIFF sizes and header fields are little-endian, so every word is written in that byte order
// whatever the host's order.
void putWord(QByteArray &out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putHalf(QByteArray &out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// A chunk is its four-byte id, the body size and the body. A body of odd length gets one pad byte
// that the size does not count. A 5-byte body therefore takes 4 + 4 + 5 + 1 = 14 bytes.
QByteArray chunk(const QByteArray &id, const QByteArray &body) {
    QByteArray out = id;
    putWord(out, quint32(body.size()));
    out += body;
    if (body.size() % 2)
        out.append('\0');
    return out;
}

// The list kind is part of the chunk body, so it counts in the LIST size.
QByteArray list(const QByteArray &kind, const QByteArray &body) {
    return chunk("LIST", kind + body);
}

// The hue steps around the colour wheel with index. The white ball moves from the left edge to the
// right edge across the frames: at 320 by 240 the radius is 40, and x runs from 40 on the first
// frame to 280 on the last. qMax keeps a single-frame clip from dividing by zero.
QByteArray frameJpeg(int index, int frames, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 360 / frames) % 360, 120, 90));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const int radius = height / 6;
    const int x = radius + (width - 2 * radius) * index / qMax(1, frames - 1);
    painter.drawEllipse(QPoint(x, height / 2), radius, radius);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}
} // namespace

// Every frame is encoded first, so the largest frame size is known before the headers that carry
// it are written. framesPerSecond must not be zero, because it divides one million.
QByteArray makeDemoClip(int frames, int width, int height, int framesPerSecond) {
    QList<QByteArray> jpegs;
    quint32 largest = 0;
    for (int i = 0; i < frames; ++i) {
        jpegs.append(frameJpeg(i, frames, width, height));
        largest = qMax(largest, quint32(jpegs.last().size()));
    }

    QByteArray avih;
    // At 25 frames per second this gives 40000.
    putWord(avih, quint32(1000000 / framesPerSecond)); // microseconds per frame
    putWord(avih, largest * quint32(framesPerSecond)); // max bytes per second
    putWord(avih, 0);                                  // padding granularity
    putWord(avih, 0x10);                               // has an index
    putWord(avih, quint32(frames));
    putWord(avih, 0); // initial frames
    putWord(avih, 1); // streams
    putWord(avih, largest);
    putWord(avih, quint32(width));
    putWord(avih, quint32(height));
    for (int i = 0; i < 4; ++i)
        putWord(avih, 0);

    QByteArray strh = "vidsMJPG";
    putWord(strh, 0); // flags
    putHalf(strh, 0); // priority
    putHalf(strh, 0); // language
    putWord(strh, 0); // initial frames
    putWord(strh, 1); // scale
    putWord(strh, quint32(framesPerSecond));
    putWord(strh, 0); // start
    putWord(strh, quint32(frames));
    putWord(strh, largest);
    putWord(strh, 0xFFFFFFFF); // quality: default
    putWord(strh, 0);          // sample size
    putHalf(strh, 0);
    putHalf(strh, 0);
    putHalf(strh, quint16(width));
    putHalf(strh, quint16(height));

    QByteArray strf;
    putWord(strf, 40);
    putWord(strf, quint32(width));
    putWord(strf, quint32(height));
    putHalf(strf, 1);  // planes
    putHalf(strf, 24); // bits per pixel
    strf += "MJPG";
    putWord(strf, quint32(width * height * 3));
    for (int i = 0; i < 4; ++i)
        putWord(strf, 0);

    const QByteArray hdrl =
        list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    // Index offsets are measured from the "movi" kind at the start of this body, so the first
    // frame's offset is 4. Each later offset adds 8 bytes of chunk header plus the previous
    // frame's size, padded to an even length.
    QByteArray movi = "movi";
    QByteArray index;
    for (const QByteArray &jpeg : jpegs) {
        index += "00dc";
        putWord(index, 0x10); // key frame
        putWord(index, quint32(movi.size()));
        putWord(index, quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    // The RIFF body starts with its form type, and after that come the header list, the frame list
    // and the index, in that order.
    const QByteArray body = "AVI " + hdrl + chunk("LIST", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

void registerMediaRoutes(StandinRoutes &routes, StandinState &state) {
    StandinState *s = &state;
    // Asked for with GET, or with POST by a client that only posts (the translation's).
    const auto stream = [](const StandinRequest &request, const QStringList &args) {
        bool ok = false;
        const qint64 size = args.value(0).toLongLong(&ok);
        if (!ok || size < 0)
            return ScriptedReply::notFound();
        const QString type = request.queryItem(QStringLiteral("type")).value_or(QString());
        const QString framing = request.queryItem(QStringLiteral("framing")).value_or(QString());
        const bool json = type == QStringLiteral("json");
        return ScriptedReply::streamed(json ? QByteArray("[") : QByteArray("\x89PNG\r\n\x1a\n", 8), size,
                                       json ? "application/json" : "image/png",
                                       framing == QStringLiteral("chunked") ? ScriptedReply::Framing::chunked
                                       : framing == QStringLiteral("close") ? ScriptedReply::Framing::close
                                                                            : ScriptedReply::Framing::length);
    };
    routes.add("GET", QStringLiteral("/stream/<size>/"), stream);
    routes.add("POST", QStringLiteral("/stream/<size>/"), stream);
    routes.add("GET", QStringLiteral("/media/<*>"), [s](const StandinRequest &request, const QStringList &) {
        auto &media = s->area<StandinMediaState>();
        // The hit is counted before any stall, so a test can see that a stalled request reached
        // the server.
        ++media.hits[request.path];
        // Stalled paths, or every path while stallAll is set, never get a reply.
        if (media.stallAll || media.stalled.contains(request.path))
            return ScriptedReply::raw(QByteArray(), "application/octet-stream")
                .delayed(ScriptedReply::kNeverReply);
        // This path streams two gibibytes without ever storing them. "?length=no" switches it to
        // chunked framing, so no length is sent.
        if (request.path == StandinMediaPaths::hugePicture)
            return ScriptedReply::streamed(QByteArray("\x89PNG\r\n\x1a\n", 8), 2LL * 1024 * 1024 * 1024,
                                           "image/png",
                                           request.queryItem(QStringLiteral("length")) == QStringLiteral("no")
                                               ? ScriptedReply::Framing::chunked
                                               : ScriptedReply::Framing::length);
        // Any other path must match a stored media entry exactly; otherwise the answer is 404.
        const auto it = s->media.constFind(request.path);
        if (it == s->media.constEnd())
            return ScriptedReply::notFound();
        return ScriptedReply::raw(it->bytes, it->contentType);
    });
}

void seedMediaData(StandinState &state) {
    state.media.insert(StandinMediaPaths::demoClip, StandinMedia{"video/x-msvideo", makeDemoClip()});

    QImage photo(640, 420, QImage::Format_RGB32);
    photo.fill(QColor(0x0A, 0x6A, 0x78));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEB, 0x62, 0x00));
    painter.drawRoundedRect(QRect(80, 80, 220, 260), 24, 24);
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF, 200));
    painter.drawEllipse(QPoint(460, 210), 110, 110);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    state.media.insert(StandinMediaPaths::demoPhoto, StandinMedia{"image/png", png});

    // Served under the path as the server reads it from the request.
    state.media.insert(QUrl(QStringLiteral("http://host") + StandinMediaPaths::hostileName).path(),
                       StandinMedia{"text/x-sh", "#!/bin/sh\necho hostile\n"});
}

// Registers nothing.
void registerChatMediaRoutes(StandinRoutes &, StandinState &) {}

// Runs after the chat seeding. If conversation "15" is absent, it adds nothing and returns
// quietly.
void seedChatMediaData(StandinState &state) {
    // The demo's video: a customer sends the drawn clip in a conversation of the seller.
    StandinChatState &chat = state.area<StandinChatState>();
    StandinChatConversation *found = chat.find(QStringLiteral("15"));
    if (!found)
        return;
    StandinChatConversation &conversation = *found;
    // The message comes from the conversation's customer with empty content and type video. It
    // carries the clip's relative path and a file name as metadata, and it is stamped ten minutes
    // (600 seconds) before the demo's current time.
    chat.addMessage(conversation, conversation.customerId, QString(), QStringLiteral("video"),
                    toStd(StandinMediaPaths::demoClip), Json{{"name", "demo_clip.avi"}}, std::nullopt,
                    standinChatTime(state.demoNow().addSecs(-600)));
}
