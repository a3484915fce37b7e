#include "core/widgets/media/picture_need.h"

#include <QWidget>
#include <QtMath>

PictureBox PictureNeed::boxFor(QSizeF points, qreal ratio, PictureBox::Fit fit, qreal zoom) {
    if (points.isEmpty() || ratio <= 0 || zoom <= 0)
        return PictureBox{QSize(), fit};
    qreal width = points.width() * ratio * zoom;
    qreal height = points.height() * ratio * zoom;
    const qreal pixels = width * height;
    if (pixels > qreal(kLargestBoxPixels)) {
        const qreal shrink = std::sqrt(qreal(kLargestBoxPixels) / pixels);
        width *= shrink;
        height *= shrink;
    }
    // Rounded up, less a hair of floating-point noise: a 320.0000001 point side needs 320 pixels.
    return PictureBox{QSize(qMax(1, qCeil(width - 1e-6)), qMax(1, qCeil(height - 1e-6))), fit};
}

qreal PictureNeed::ratioOf(const QWidget *widget) {
    return widget ? qMax<qreal>(1.0, widget->devicePixelRatioF()) : 1.0;
}

bool PictureNeed::needs(const PictureBox &now) const {
    if (!now.size.isValid() || now.size.isEmpty())
        return false;
    if (!m_asked.size.isValid())
        return true;
    if (m_whole)
        return false;
    if (now.fit != m_asked.fit)
        return true;
    return now.size.width() > m_asked.size.width() * kGrowth ||
           now.size.height() > m_asked.size.height() * kGrowth;
}

void PictureNeed::asking(const PictureBox &box) {
    ++m_asks;
    if (!m_asked.size.isValid() || box.fit != m_asked.fit)
        m_asked = box;
    else
        m_asked.size = m_asked.size.expandedTo(box.size);
}

void PictureNeed::received(const QImage &image, const PictureBox &box) {
    if (image.isNull() || !box.size.isValid())
        return;
    // The decoder never makes a picture larger than it is stored: one that stops short of the box (a
    // pixel of rounding aside) is the whole picture. Cover: short of either side; inside: of both.
    const bool shortAcross = image.width() < box.size.width() - 1;
    const bool shortDown = image.height() < box.size.height() - 1;
    if (box.fit == PictureBox::Fit::cover ? (shortAcross || shortDown) : (shortAcross && shortDown))
        m_whole = true;
}
