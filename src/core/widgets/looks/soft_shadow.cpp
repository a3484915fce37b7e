#include "core/widgets/looks/soft_shadow.h"

#include <QPainter>
#include <QtMath>
#include <vector>

namespace {
// One box pass over a line of `count` values `stride` apart.
void boxLine(quint32 *line, int count, int stride, int radius, std::vector<quint32> &scratch) {
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * stride];
    const int window = 2 * radius + 1;
    int sums[4] = {0, 0, 0, 0};
    auto add = [&](quint32 px, int sign) {
        sums[0] += sign * int(qAlpha(px));
        sums[1] += sign * int(qRed(px));
        sums[2] += sign * int(qGreen(px));
        sums[3] += sign * int(qBlue(px));
    };
    auto at = [&](int i) { return (i < 0 || i >= count) ? 0u : scratch[size_t(i)]; };
    for (int i = -radius; i <= radius; ++i)
        add(at(i), 1);
    for (int i = 0; i < count; ++i) {
        line[i * stride] = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
        add(at(i - radius), -1);
        add(at(i + radius + 1), 1);
    }
}
} // namespace

void SoftShadow::blur(QImage &image, int radius) {
    if (radius <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    const int stride = int(image.bytesPerLine() / 4);
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    std::vector<quint32> scratch;
    // Three box passes come close to a Gaussian of the same reach.
    const int pass = qMax(1, radius / 3);
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y)
            boxLine(bits + y * stride, w, 1, pass, scratch);
        for (int x = 0; x < w; ++x)
            boxLine(bits + x, h, stride, pass, scratch);
    }
}

QImage SoftShadow::renderSmall(const QSize &area, const QPainterPath &shape, const QColor &color,
                               qreal blurRadius, qreal devicePixelRatio) {
    // A soft edge loses nothing at half the resolution: it is blurred there.
    const qreal work = blurRadius >= 4 ? devicePixelRatio / 2 : devicePixelRatio;
    const QSize small(qMax(1, qCeil(area.width() * work)), qMax(1, qCeil(area.height() * work)));
    QImage image(small, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(work, work);
        p.fillPath(shape, color);
    }
    blur(image, qRound(blurRadius * work));
    image.setDevicePixelRatio(work);
    return image;
}

QImage SoftShadow::render(const QSize &area, const QPainterPath &shape, const QColor &color, qreal blurRadius,
                          qreal devicePixelRatio) {
    QImage image = renderSmall(area, shape, color, blurRadius, devicePixelRatio);
    const QSize full(qMax(1, qCeil(area.width() * devicePixelRatio)),
                     qMax(1, qCeil(area.height() * devicePixelRatio)));
    if (image.size() != full)
        image = image.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void SoftShadow::draw(QPainter &painter, const QPointF &at, const QImage &shadow) {
    if (shadow.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A target rectangle, never a point: drawn at a point, an image whose pixel ratio differs from the
    // device's (a small shadow's half ratio) lands at its pixel size, not its logical one.
    painter.drawImage(QRectF(at, shadow.deviceIndependentSize()), shadow, QRectF(shadow.rect()));
    painter.restore();
}
