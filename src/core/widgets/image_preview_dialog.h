#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QString>

class QWidget;

// A picture in a view that pans (drag) and zooms (wheel, keys + and -), fitted whole at first.
class PanZoomView : public QGraphicsView {
    Q_OBJECT
public:
    // `cornerRadius` in the picture's own pixels.
    PanZoomView(const QImage &image, qreal cornerRadius, QWidget *parent = nullptr);
    qreal zoom() const { return m_zoom; }
    void zoomBy(qreal factor);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitWhole();
    qreal m_zoom = 1.0;
    bool m_userZoomed = false;
};

// The photo preview of the media uploader: over the window, a header bar with the title and a close
// icon, then the picture at 80 % of the window's height inside a pan-and-zoom view. A click outside it
// or the escape key closes it as well.
class ImagePreviewDialog {
public:
    // Opens the preview over the context's window (a null picture shows the broken-picture look).
    static void open(QWidget *context, const QImage &image, const QString &title);
};
