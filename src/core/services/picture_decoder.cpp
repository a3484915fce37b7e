#include "core/services/picture_decoder.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

namespace {
// The decoder's allocation limit in 32-bit pixels (none when it is switched off).
double pixelLimit() {
    return double(QImageReader::allocationLimit()) * 1024 * 1024 / 4;
}
} // namespace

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

QImage PictureDecoder::decode(const QByteArray &bytes, const Rule &rule) {
    const QByteArray format = formatOf(bytes, rule.formats);
    if (format.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // That format's decoder only: no other is asked whether it can read the bytes.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead())
        return QImage();
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return QImage();
    if (rule.largest.isValid() &&
        (stored.width() > rule.largest.width() || stored.height() > rule.largest.height()))
        return QImage();
    reader.setAutoTransform(true);
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize scaled = decodedSize(stored, turned, rule.box);
    // A decoder that cannot decode at a smaller size decodes the whole picture first: it must fit.
    const bool scales = reader.supportsOption(QImageIOHandler::ScaledSize);
    const double limit = pixelLimit();
    if (!scales && limit > 0 && double(stored.width()) * stored.height() > limit)
        return QImage();
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    return reader.read();
}
