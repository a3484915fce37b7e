#pragma once

#include "core/services/image_loader.h"

#include <QGraphicsView>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

class QGraphicsPixmapItem;
class QLabel;
class PictureUpgrade;
class ProgressRing;

// A picture in a view that pans (drag) and zooms (wheel, keys + and -), fitted whole at first, up to
// `maxZoom` times the fitted size.
class PanZoomView : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr qreal kDefaultMaxZoom = 8.0;

    // `cornerRadius` in the picture's own pixels.
    PanZoomView(const QImage &image, qreal cornerRadius, QWidget *parent = nullptr,
                qreal maxZoom = kDefaultMaxZoom);
    qreal zoom() const { return m_zoom; }
    qreal maxZoom() const { return m_maxZoom; }
    void zoomBy(qreal factor);
    // The picture's address (a picked file's too) and the box its copy was decoded for: zoomed in or
    // grown, the view asks for a larger copy at the size it shows the picture (PictureUpgrade).
    void setSource(const QUrl &source, const PictureBox &held);
    // The box the view needs now: the fitted size times the zoom, in device pixels.
    PictureBox neededBox() const;
    PictureUpgrade *upgrade() const { return m_upgrade; }
    // The copy shown now.
    QImage picture() const { return m_picture; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void fitWhole();
    void wantLarger();
    void showLarger(const QImage &image);
    QGraphicsPixmapItem *m_item = nullptr;
    QImage m_picture;
    qreal m_cornerRadius; // in the first copy's pixels
    PictureUpgrade *m_upgrade = nullptr;
    qreal m_zoom = 1.0;
    qreal m_maxZoom;
    bool m_userZoomed = false;
};

// A remote picture in a PanZoomView, loaded through the run's ImageLoader: a turning ring while it loads,
// the broken-picture look over `failureText` when it cannot be had.
class RemotePhotoView : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    // The picture is decoded for the window the view is shown in, in device pixels, and again at the
    // size it is zoomed to.
    RemotePhotoView(const QUrl &url, qreal maxZoom, const QString &failureText, QWidget *parent = nullptr);
    ~RemotePhotoView() override;

    State state() const { return m_state; }
    // The picture's view once it is loaded, else null.
    PanZoomView *view() const { return m_view; }

signals:
    void stateChanged(RemotePhotoView::State state);

private:
    QCoro::Task<> load(QUrl url, PictureBox box);
    void present(const QImage &image); // the picture, or the failure when it is null

    State m_state = State::loading;
    QUrl m_url;
    PictureBox m_box; // of the first copy
    qreal m_maxZoom;
    QString m_failureText;
    ProgressRing *m_ring = nullptr;
    PanZoomView *m_view = nullptr;
    std::shared_ptr<ImageLoader::LoadCancel> m_wait; // while the picture is asked for
};

// The photo preview of the media uploader: over the window, a header bar with the title and a close
// icon, then the picture at 80 % of the window's height inside a pan-and-zoom view. A click outside it
// or the escape key closes it as well.
class ImagePreviewDialog {
public:
    // Opens the preview over the context's window (a null picture shows the broken-picture look). With
    // the picture's address (a picked file's too) and the box its copy was decoded for, a zoomed picture
    // is asked for again at the size it is shown.
    static void open(QWidget *context, const QImage &image, const QString &title, const QUrl &source = {},
                     const PictureBox &held = {});
    // The box a preview over the context's window first needs: the window's size in device pixels, the
    // picture inside it whole.
    static PictureBox firstBox(const QWidget *context);
};
