#pragma once

#include "core/services/image_loader.h"
#include "core/widgets/media/picture_need.h"

#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <memory>

class QGraphicsView;
#include <qcoro/qcorotask.h>

// The larger copies of the picture a zooming view shows (the viewer, the preview and photo dialogs): the
// view says which box it needs as it is zoomed or resized, and once the zoom has rested a moment the
// picture is asked for again when PictureNeed says so; the copy held shows meanwhile. A remote address
// goes through the image loader, a picked file (a file: address) through its road for local files.
class PictureUpgrade : public QObject {
    Q_OBJECT
public:
    // How long the box must rest before it is asked for: a wheel turned through several steps asks once.
    static constexpr int kRestMs = 150;

    // For the picture at `source`, of which the view holds a copy decoded for `held`.
    PictureUpgrade(const QUrl &source, const PictureBox &held, QObject *parent = nullptr);
    ~PictureUpgrade() override;

    // The box of a zooming view: its scene fitted inside its viewport, `zoom` times, in device pixels.
    static PictureBox boxIn(const QGraphicsView *view, qreal zoom);

    // The view needs `box` now.
    void want(const PictureBox &box);
    const PictureNeed &need() const { return m_need; }
    // Whether a larger copy is on its way.
    bool isAsking() const { return m_wait != nullptr; }

signals:
    // A larger copy came (never a null one: a copy that cannot be had leaves the view as it is).
    void arrived(const QImage &image);

private:
    void askNow();
    QCoro::Task<> ask(PictureBox box);

    QUrl m_source;
    PictureNeed m_need;
    PictureBox m_wanted;
    QTimer m_rest;
    std::shared_ptr<ImageLoader::LoadCancel> m_wait;
};
