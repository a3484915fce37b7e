/*
 * Shows one image in a graphics scene, scaled so the whole picture fits the viewport, then
 * multiplied by a zoom factor kept between 1 and kMaxZoom. The wheel and zoomBy change that
 * factor, and apply rebuilds the view's transform from scratch after every zoom change and every
 * resize, so the fitted size follows the widget's size.
 */
#include "features/stats/presentation/widgets/photo_zoom_view.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QWheelEvent>
#include <cmath>

PhotoZoomView::PhotoZoomView(const QImage &image, QWidget *parent)
    : QGraphicsView(parent) {
    setObjectName(QStringLiteral("photoZoomView"));
    auto *scene = new QGraphicsScene(this);
    m_item = scene->addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    setScene(scene);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setAccessibleName(QStringLiteral("photo"));
}

void PhotoZoomView::zoomBy(qreal factor) {
    // Clamped so the picture never shrinks below its fitted size; for example, at 4.5 a factor of
    // 1.2 gives 5.4, which is held at 5.
    m_zoom = qBound(1.0, m_zoom * factor, kMaxZoom);
    apply();
}

void PhotoZoomView::wheelEvent(QWheelEvent *event) {
    // A standard wheel notch reports 120, so one notch forward multiplies by 1.2 and one back
    // divides by it; smaller touchpad deltas give fractional powers.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.2, steps));
    event->accept();
}

void PhotoZoomView::resizeEvent(QResizeEvent *event) {
    QGraphicsView::resizeEvent(event);
    apply();
}

void PhotoZoomView::apply() {
    const QRectF bounds = m_item->boundingRect();
    // An empty image or an unsized viewport would make the ratios below divide by zero or scale to
    // nothing.
    if (bounds.isEmpty() || viewport()->width() <= 0)
        return;
    // The smaller ratio makes the whole picture fit: a 1600x900 image in an 800x600 viewport gives
    // min(0.5, 0.667) = 0.5.
    const qreal fit = qMin(viewport()->width() / bounds.width(), viewport()->height() / bounds.height());
    QTransform transform;
    transform.scale(fit * m_zoom, fit * m_zoom);
    setTransform(transform);
    // Only at the fitted size is the picture re-centred; when zoomed in, the scroll position is
    // left where the mouse anchor put it.
    if (m_zoom <= 1.0)
        centerOn(m_item);
}
