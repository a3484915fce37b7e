#pragma once

// Pictures a customer could send to hold the console's memory or its decoding workers, each built from a
// tiny picture with a few bytes patched in, and the plain photo their decodes are measured against. The
// decoder's tests and the pictures benchmark share them.

#include "standin/standin_reply.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>
#include <QSize>
#include <QString>
#include <array>

namespace HostilePictures {

// A photo-like picture: a gradient with a few shapes, so that an encoder has detail to keep.
inline QImage photo(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(30, 90, 200));
    gradient.setColorAt(1, QColor(220, 160, 40));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(240, 240, 240));
    for (int i = 0; i < 8; ++i)
        painter.drawEllipse(QPoint(size.width() * (i + 1) / 9, size.height() / 2), size.width() / 20,
                            size.height() / 10);
    return image;
}

// The plain photo every figure is measured against: a 560 x 400 JPEG, as a chat bubble shows it.
inline QByteArray plainJpeg() {
    return imageBytes(photo(QSize(560, 400)), "JPEG");
}

// A small JPEG, progressive or baseline.
inline QByteArray smallJpeg(bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(photo(QSize(32, 32)));
    return bytes;
}

// The JPEG with its frame header claiming `size`; `fullColour`: every component at full resolution
// (4:4:4) in place of the encoder's halved colour.
inline QByteArray claiming(QByteArray jpeg, QSize size, bool fullColour = false) {
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = uchar(jpeg.at(i + 1));
        if (uchar(jpeg.at(i)) != 0xff || (marker != 0xc0 && marker != 0xc2))
            continue;
        jpeg[i + 5] = char(size.height() >> 8);
        jpeg[i + 6] = char(size.height() & 0xff);
        jpeg[i + 7] = char(size.width() >> 8);
        jpeg[i + 8] = char(size.width() & 0xff);
        const int components = uchar(jpeg.at(i + 9));
        for (int c = 0; fullColour && c < components; ++c)
            jpeg[i + 11 + 3 * c] = char(0x11);
        break;
    }
    return jpeg;
}

inline QByteArray progressiveBomb(bool fullColour = false) {
    return claiming(smallJpeg(true), QSize(40000, 40000), fullColour);
}
inline QByteArray baselineBomb() {
    return claiming(smallJpeg(false), QSize(40000, 40000));
}

inline void appendLe16(QByteArray &bytes, int value) {
    bytes.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

// A GIF with a `canvas` logical screen and `frames` frames of 1 x 1 at its corner: the first red, the
// others each the next of the two colours.
inline QByteArray gif(QSize canvas, int frames) {
    QByteArray bytes("GIF89a");
    appendLe16(bytes, canvas.width());
    appendLe16(bytes, canvas.height());
    bytes.append(char(0x80)).append(char(0)).append(char(0)); // a table of two colours
    bytes.append(QByteArray::fromHex("ff00000000ff"));
    for (int frame = 0; frame < frames; ++frame) {
        if (frames > 1) // a graphic control block: a short delay, as an animation has
            bytes.append(QByteArray::fromHex("21f9040002000000"));
        bytes.append(char(0x2c));
        appendLe16(bytes, 0);
        appendLe16(bytes, 0);
        appendLe16(bytes, 1);
        appendLe16(bytes, 1);
        bytes.append(char(0));
        // Code size 2: clear, the colour's index, end (3 bits each).
        bytes.append(frame % 2 ? QByteArray::fromHex("02024c0100") : QByteArray::fromHex("0202440100"));
    }
    bytes.append(char(0x3b));
    return bytes;
}

inline QByteArray canvasGif() {
    return gif(QSize(5000, 6000), 1);
}
inline QByteArray manyFramesGif() {
    return gif(QSize(16, 16), 10000);
}

inline quint32 crc32(const QByteArray &bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ uchar(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data) {
    QByteArray chunk;
    const auto length = quint32(data.size());
    chunk.append(char(length >> 24))
        .append(char(length >> 16))
        .append(char(length >> 8))
        .append(char(length));
    const QByteArray body = type + data;
    const quint32 crc = crc32(body);
    chunk.append(body);
    chunk.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return chunk;
}

// A 16 x 16 PNG carrying 1,000 compressed text chunks, each a text of 256 KB in about 300 bytes. (At 7 MB
// a chunk, as large as such a chunk can unpack, Qt's reader held 21 GB before the system stopped it.)
inline QByteArray textChunksPng() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(20, 160, 60));
    const QByteArray png = pngBytes(image);
    // qCompress puts the length before the zlib stream.
    const QByteArray text = qCompress(QByteArray(256 * 1024, 'a'), 9).mid(4);
    const QByteArray chunk = pngChunk("zTXt", QByteArray("Comment\0\0", 9) + text);
    // After IHDR (8 + 25 bytes), before the pixels.
    QByteArray bytes = png.left(33);
    bytes.reserve(png.size() + 1000 * chunk.size());
    for (int i = 0; i < 1000; ++i)
        bytes.append(chunk);
    bytes.append(png.mid(33));
    return bytes;
}

// A long screenshot, 720 x 40,000: rows of text-like bars.
inline QByteArray longScreenshot() {
    QImage image(720, 40000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 20; y < image.height(); y += 40)
        painter.fillRect(40, y, 400 + (y % 240), 14, QColor(60, 60, 60));
    painter.end();
    return pngBytes(image);
}

// A photo served as WebP, 1600 x 1200; empty when Qt's image-format plugins are missing.
inline QByteArray webpPhoto() {
    return imageBytes(photo(QSize(1600, 1200)), "WEBP");
}

} // namespace HostilePictures
