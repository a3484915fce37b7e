#pragma once

#include <QGraphicsView>
#include <QImage>

class QGraphicsPixmapItem;

// A picture fitted inside the view without cropping, which the wheel zooms (0.5 to 4 times the fitted
// size) and a drag pans.
class MediaImageView : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 4.0;

    explicit MediaImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    bool hasImage() const { return m_item != nullptr; }
    // The scale against the fitted size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

signals:
    // A press beside the picture.
    void backgroundPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyScale();

    QGraphicsPixmapItem *m_item = nullptr;
    double m_zoom = 1.0;
};
