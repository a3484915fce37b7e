#include "core/services/picture_decoder.h"

#include "core/services/picture_header.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {
namespace decoding {
// The decoder's allocation limit in 32-bit pixels (none when it is switched off).
double pixelLimit() {
    return double(QImageReader::allocationLimit()) * 1024 * 1024 / 4;
}

// The part of a picture of `stored` pixels that serves `box` (the box's sides as the stored picture
// lies) and the size it comes out at. `align`: the clip's corners and sides are made multiples of it
// where they can, so that a JPEG decoder can scale it by powers of two.
struct Cut {
    QRect clip;
    QSize size;
};
Cut cutFor(QSize stored, QSize box, PictureBox::Fit fit, int align) {
    const QRect whole(QPoint(0, 0), stored);
    if (!box.isValid() || box.isEmpty())
        return {whole, stored};
    const double across = double(box.width()) / stored.width();
    const double down = double(box.height()) / stored.height();
    if (fit == PictureBox::Fit::inside) {
        const double factor = std::min(across, down);
        if (factor >= 1)
            return {whole, stored};
        return {whole, QSize(std::clamp(int(std::lround(stored.width() * factor)), 1, box.width()),
                             std::clamp(int(std::lround(stored.height() * factor)), 1, box.height()))};
    }
    const double factor = std::max(across, down);
    QSize part;
    QSize size;
    if (factor >= 1) {
        part = stored.boundedTo(box);
        size = part;
    } else {
        part = QSize(std::min(stored.width(), int(std::ceil(box.width() / factor - 1e-6))),
                     std::min(stored.height(), int(std::ceil(box.height() / factor - 1e-6))));
        size = box;
        if (align > 1) {
            if (part.width() >= align)
                part.setWidth(part.width() - part.width() % align);
            if (part.height() >= align)
                part.setHeight(part.height() - part.height() % align);
        }
    }
    int x = (stored.width() - part.width()) / 2;
    int y = (stored.height() - part.height()) / 2;
    if (align > 1 && factor < 1) {
        x -= x % align;
        y -= y % align;
    }
    return {QRect(QPoint(x, y), part), size};
}

// The picture cut and scaled to its box; the picture itself when it is within it already.
QImage fitted(const QImage &image, const PictureBox &box) {
    if (image.isNull())
        return image;
    const Cut cut = cutFor(image.size(), box.size, box.fit, 1);
    if (cut.clip == image.rect() && cut.size == image.size())
        return image;
    if (cut.size == cut.clip.size())
        return image.copy(cut.clip);
    QImage part;
    if (cut.clip == image.rect()) {
        part = image;
    } else if (image.depth() >= 8 && image.colorCount() == 0) {
        // A view of the clip's pixels, without copying them.
        const uchar *first = image.constBits() + qsizetype(cut.clip.y()) * image.bytesPerLine() +
                             qsizetype(cut.clip.x()) * (image.depth() / 8);
        part = QImage(first, cut.clip.width(), cut.clip.height(), image.bytesPerLine(), image.format());
    } else {
        part = image.copy(cut.clip);
    }
    return part.scaled(cut.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A picture read up to its first pixel: its header, its reader over the bytes the decoder is given, and
// what it will decode.
struct Prepared {
    PictureHeader header;
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QImageReader> reader;
    QRect clip;    // of the stored picture, as it is stored
    QSize decoded; // what the decoder makes of the clip
    QSize result;  // what comes out
    qint64 work = 0;
    QRect frame;          // a GIF's first frame, decoded alone, on the stored canvas
    bool refused = false; // past the decoder's time or allocation limit, whatever its work
};

std::unique_ptr<Prepared> prepare(const QByteArray &bytes, const PictureDecoder::Rule &rule) {
    const QByteArray format = PictureDecoder::formatOf(bytes, rule.formats);
    if (format.isEmpty())
        return nullptr;
    auto prepared = std::make_unique<Prepared>();
    prepared->header = PictureHeader::read(bytes, format);
    const PictureHeader &header = prepared->header;
    if (!header.isValid())
        return nullptr;
    const QSize stored = header.size();
    if (rule.largest.isValid() &&
        (stored.width() > rule.largest.width() || stored.height() > rule.largest.height()))
        return nullptr;
    const PictureBox &box = rule.box;
    const bool boxed = box.size.isValid() && !box.size.isEmpty();
    // A GIF's first frame smaller than its canvas is decoded alone and drawn where it lies: its decoder
    // would allocate the whole canvas first, however little of it the frame covers.
    const QRect frame = header.firstFrame();
    const bool frameAlone = header.format() == PictureHeader::Format::gif && boxed &&
                            qint64(frame.width()) * frame.height() < qint64(stored.width()) * stored.height();
    prepared->buffer = std::make_unique<QBuffer>();
    prepared->buffer->setData(frameAlone ? header.firstFrameAlone() : header.bytes());
    prepared->buffer->open(QIODevice::ReadOnly);
    // That format's decoder only: no other is asked whether it can read the bytes.
    prepared->reader = std::make_unique<QImageReader>(prepared->buffer.get(), format);
    QImageReader &reader = *prepared->reader;
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead())
        return nullptr;
    reader.setAutoTransform(true);
    const double limit = pixelLimit();
    if (header.format() == PictureHeader::Format::jpeg) {
        prepared->refused = header.blocksDecoded() > PictureDecoder::kMostJpegBlocks;
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        Cut cut;
        if (box.size.isValid() && !box.size.isEmpty()) {
            cut = cutFor(stored, turned ? box.size.transposed() : box.size, box.fit, 8);
        } else {
            const QSize scaled = PictureDecoder::decodedSize(stored, turned, box);
            cut = {QRect(QPoint(0, 0), stored), scaled.isValid() ? scaled : stored};
        }
        // The decoder allocates the clip at its scaled size, which must pass the allocation limit: a box
        // near a large picture's size is served by the next power of two that passes it.
        int divisor = PictureHeader::jpegDivisor(cut.clip.size(), cut.size);
        const auto allocated = [&cut, &divisor] {
            return std::ceil(double(cut.clip.width()) / divisor) *
                   std::ceil(double(cut.clip.height()) / divisor);
        };
        while (limit > 0 && allocated() > limit && divisor < 8) {
            divisor *= 2;
            cut.size = cut.size.boundedTo(
                QSize(std::max(1, cut.clip.width() / divisor), std::max(1, cut.clip.height() / divisor)));
        }
        if (limit > 0 && allocated() > limit)
            prepared->refused = true;
        prepared->clip = cut.clip;
        prepared->decoded = cut.size;
        prepared->result = turned ? cut.size.transposed() : cut.size;
        prepared->work = header.work(cut.clip, cut.size, cut.size);
        if (cut.clip != QRect(QPoint(0, 0), stored))
            reader.setClipRect(cut.clip);
        if (cut.size != cut.clip.size())
            reader.setScaledSize(cut.size);
        return prepared;
    }
    if (frameAlone) {
        const Cut cut = cutFor(stored, box.size, box.fit, 1);
        prepared->frame = frame;
        prepared->clip = cut.clip;
        prepared->decoded = frame.size();
        prepared->result = cut.size;
        // The frame, its decoder's copy of it, and the picture it is drawn on.
        prepared->work =
            qint64(frame.width()) * frame.height() * 8 + qint64(cut.size.width()) * cut.size.height() * 4;
        prepared->refused = limit > 0 && double(frame.width()) * frame.height() > limit;
        return prepared;
    }
    // The other decoders decode the whole stored picture; it is cut and scaled afterwards.
    prepared->refused = limit > 0 && double(stored.width()) * stored.height() > limit;
    const Cut cut = cutFor(stored, box.size, box.fit, 1);
    prepared->clip = cut.clip;
    prepared->decoded = stored;
    prepared->result = cut.size;
    prepared->work = header.work(cut.clip, cut.clip.size(), cut.size);
    return prepared;
}

// A GIF's first frame, decoded alone, drawn where it lies on the clip of its canvas that serves the box;
// the rest of the canvas is clear.
QImage onCanvas(const QImage &frameImage, const Prepared &prepared) {
    if (frameImage.isNull())
        return QImage();
    QImage canvas(prepared.result, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return QImage();
    canvas.fill(Qt::transparent);
    const double across = double(prepared.result.width()) / prepared.clip.width();
    const double down = double(prepared.result.height()) / prepared.clip.height();
    const QRect &frame = prepared.frame;
    const QRectF target((frame.x() - prepared.clip.x()) * across, (frame.y() - prepared.clip.y()) * down,
                        frameImage.width() * across, frameImage.height() * down);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frameImage);
    painter.end();
    return canvas;
}
} // namespace decoding
} // namespace
using namespace decoding;

QByteArray PictureDecoder::formatOf(const QByteArray &bytes, Formats formats) {
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        return QByteArrayLiteral("png");
    if (bytes.startsWith(QByteArrayLiteral("\xff\xd8\xff")))
        return QByteArrayLiteral("jpeg");
    if (formats == Formats::tiles)
        return QByteArray();
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QByteArrayLiteral("webp");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (bytes.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return QByteArray();
}

// When the picture is larger than its box, the smallest size that still serves the box. A picture that
// decoded whole would pass the decoder's allocation limit comes out at most halved as often as it takes
// to fit: a JPEG decoder reaches a smaller size by halving, and allocates the halved size first.
QSize PictureDecoder::decodedSize(QSize stored, bool turned, const PictureBox &box) {
    if (!stored.isValid() || stored.isEmpty())
        return QSize();
    double factor = 1;
    if (box.size.isValid() && !box.size.isEmpty()) {
        // The box in the file's own orientation: the decoder scales before it turns.
        const QSize side = turned ? box.size.transposed() : box.size;
        const double across = double(side.width()) / stored.width();
        const double down = double(side.height()) / stored.height();
        factor = box.fit == PictureBox::Fit::cover ? std::max(across, down) : std::min(across, down);
    }
    const double limit = pixelLimit();
    const double pixels = double(stored.width()) * stored.height();
    if (limit > 0 && pixels > limit) {
        double most = 0.5;
        while (pixels * most * most > limit)
            most /= 2;
        factor = std::min(factor, most);
    }
    if (factor >= 1)
        return QSize();
    return QSize(qMax(1, qRound(stored.width() * factor)), qMax(1, qRound(stored.height() * factor)));
}

qint64 PictureDecoder::workOf(const QByteArray &bytes, const Rule &rule) {
    const std::unique_ptr<Prepared> prepared = prepare(bytes, rule);
    return prepared ? prepared->work : -1;
}

QImage PictureDecoder::decode(const QByteArray &bytes, const Rule &rule) {
    const std::unique_ptr<Prepared> prepared = prepare(bytes, rule);
    if (!prepared || prepared->refused || prepared->work > kWorkBudget)
        return QImage();
    const QImage image = prepared->reader->read();
    if (prepared->frame.isValid())
        return onCanvas(image, *prepared);
    // Whatever the decoder made of it, what comes out is within the box.
    return fitted(image, rule.box);
}
