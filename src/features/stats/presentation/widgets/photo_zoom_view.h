#pragma once

#include <QGraphicsView>
#include <QImage>

class QGraphicsPixmapItem;

// One picture, fitted whole at first, that the wheel zooms (up to 5 times the fitted size) and the
// mouse drags.
class PhotoZoomView : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr qreal kMaxZoom = 5.0;

    explicit PhotoZoomView(const QImage &image, QWidget *parent = nullptr);

    // The zoom over the fitted size (1 when fitted).
    qreal zoom() const { return m_zoom; }
    void zoomBy(qreal factor);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();

    QGraphicsPixmapItem *m_item;
    qreal m_zoom = 1.0;
};
