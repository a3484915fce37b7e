#pragma once

#include "core/services/picture_decoder.h"

#include <QGraphicsView>
#include <QImage>
#include <QUrl>

class QGraphicsPixmapItem;
class PictureUpgrade;

// A picture fitted inside the view without cropping, which the wheel zooms (0.5 to 4 times the fitted
// size) and a drag pans.
class MediaImageView : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 4.0;

    explicit MediaImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    // The picture's address and the box its copy was decoded for: zoomed in or grown, the view asks
    // for a larger copy at the size it shows the picture (PictureUpgrade).
    void setSource(const QUrl &source, const PictureBox &held);
    // The box the view needs now: the fitted size times the zoom, in device pixels.
    PictureBox neededBox() const;
    PictureUpgrade *upgrade() const { return m_upgrade; }
    // The copy shown now.
    QImage picture() const { return m_picture; }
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
    bool event(QEvent *event) override;

private:
    void applyScale();
    void wantLarger();
    void showLarger(const QImage &image);

    QGraphicsPixmapItem *m_item = nullptr;
    QImage m_picture;
    PictureUpgrade *m_upgrade = nullptr;
    double m_zoom = 1.0;
};
