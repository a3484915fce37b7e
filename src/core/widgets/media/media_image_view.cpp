/*
 * Shows one picture in its own scene, scaled to fit the viewport and then multiplied by a zoom of
 * 0.5 to 4 that the wheel, a double-click or setZoom set. setImage resets the item, the zoom and
 * any PictureUpgrade, so setSource has to follow it. After that, zoom, resize and screen changes
 * ask for a larger copy, and showLarger scales it into the first copy's scene rect so zoom and pan
 * stay. A left press beside the picture emits backgroundPressed instead of starting a drag.
 */
#include "core/widgets/media/media_image_view.h"

#include "core/widgets/media/picture_upgrade.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QWheelEvent>
#include <QtMath>

MediaImageView::MediaImageView(QWidget *parent)
    : QGraphicsView(parent) {
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setBackgroundBrush(Qt::NoBrush);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

void MediaImageView::setImage(const QImage &image) {
    // An upgrade made for the previous picture is dropped with it.
    delete m_upgrade;
    m_upgrade = nullptr;
    scene()->clear();
    m_picture = image;
    m_item = scene()->addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    scene()->setSceneRect(m_item->boundingRect());
    m_zoom = 1.0;
    applyScale();
}

void MediaImageView::setSource(const QUrl &source, const PictureBox &held) {
    delete m_upgrade;
    m_upgrade = new PictureUpgrade(source, held, this);
    connect(m_upgrade, &PictureUpgrade::arrived, this, &MediaImageView::showLarger);
    wantLarger();
}

PictureBox MediaImageView::neededBox() const {
    return PictureUpgrade::boxIn(this, m_zoom);
}

bool MediaImageView::event(QEvent *event) {
    // Moved to a screen of another ratio: more device pixels for the same size.
    if (event->type() == QEvent::ScreenChangeInternal)
        wantLarger();
    return QGraphicsView::event(event);
}

void MediaImageView::wantLarger() {
    if (m_upgrade && m_item)
        m_upgrade->want(neededBox());
}

// A larger copy takes the place of the one shown, in the same place of the scene: zoom and pan stay.
void MediaImageView::showLarger(const QImage &image) {
    if (!m_item || image.isNull() || image.width() <= m_picture.width())
        return;
    // As in PanZoomView: a 1600-wide copy in an 800-wide scene gets scale 0.5.
    const qreal scale = sceneRect().width() / image.width();
    m_picture = image;
    m_item->setPixmap(QPixmap::fromImage(image));
    m_item->setScale(scale);
}

void MediaImageView::setZoom(double zoom) {
    m_zoom = qBound(kMinZoom, zoom, kMaxZoom);
    applyScale();
    wantLarger();
}

// The transform is set anew rather than multiplied. Example: viewport 800 × 600, picture 1600 ×
// 900, fit min(0.5, 0.667) is 0.5; zoom 2 gives scale 1.0. Nothing changes while the viewport is
// empty.
void MediaImageView::applyScale() {
    if (!m_item)
        return;
    const QRectF bounds = sceneRect();
    if (bounds.isEmpty() || viewport()->width() <= 0 || viewport()->height() <= 0)
        return;
    const double fit = qMin(viewport()->width() / bounds.width(), viewport()->height() / bounds.height());
    QTransform transform;
    transform.scale(fit * m_zoom, fit * m_zoom);
    setTransform(transform);
}

void MediaImageView::wheelEvent(QWheelEvent *event) {
    // Steps may be fractional: a delta of 60 zooms by 1.2 to the power 0.5, about 1.095.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        setZoom(m_zoom * std::pow(1.2, steps));
    event->accept();
}

void MediaImageView::resizeEvent(QResizeEvent *event) {
    QGraphicsView::resizeEvent(event);
    applyScale();
    wantLarger();
}

void MediaImageView::mouseDoubleClickEvent(QMouseEvent *event) {
    // Toggles: any zoom above 1 returns to the fitted size, otherwise it goes to 2.
    setZoom(m_zoom > 1.0 ? 1.0 : 2.0);
    event->accept();
}

void MediaImageView::mousePressEvent(QMouseEvent *event) {
    // With no item, every left press counts as a background press.
    if (event->button() == Qt::LeftButton && !(m_item && itemAt(event->position().toPoint()) == m_item)) {
        emit backgroundPressed();
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}
