#pragma once

#include "core/services/image_loader.h"
#include "core/widgets/media/picture_need.h"

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <memory>

// A remote picture (or a picked file) through the run's ImageLoader: a placeholder while it loads, the
// picture once it is there (filling the frame and cut to it, or fitted whole), a broken-picture look when it
// cannot be had.
class NetworkImageView : public QWidget {
    Q_OBJECT
public:
    enum class State { empty, loading, loaded, failed };
    enum class Fit { cover, contain };

    explicit NetworkImageView(QWidget *parent = nullptr);
    ~NetworkImageView() override;

    // Starts loading the picture. It is decoded for the size the view is drawn at, in device pixels
    // (PictureNeed); `box`, in points, stands in for that size while the view is not shown yet. A view
    // that grows (its page widens, its window moves to a denser screen) asks again for its larger box and
    // shows what it holds meanwhile. An empty or refused address shows the failed look at once. A view inside a card of a long list (WindowedGrid) asks for
    // its picture only while its card is in sight (setInView); a picture already in memory shows at once.
    void setUrl(const QUrl &url, QSize box);
    // Told by the list that holds the view whether its card is in sight. In sight, the picture is asked
    // for (a few at a time for all such views, the others wait their turn); out of sight before it
    // arrives, its request is dropped: a waiting one never goes out, a running one is aborted when no other
    // caller waits for its picture (what arrived of it is dropped) and then gives its turn to the next
    // view. A view that goes lets its request go the same way.
    void setInView(bool inView);
    bool isInView() const { return m_inView; }
    // Whether the view's picture is asked for now (waiting its turn or running), a larger copy too.
    bool isRequested() const { return m_request != Request::none || m_askBox.size.isValid(); }
    QUrl url() const { return m_url; }
    // Starts loading a file the user picked, through the loader's road for local files (read and decoded
    // off the interface thread, a plain file only, size checked), for a box of `box` points as above.
    void setLocalFile(const QString &path, QSize box);
    // The box the view's picture is decoded for, in pixels: that of the picture it holds, else the one
    // it asked for last, else the one it needs now.
    PictureBox pictureBox() const;
    // The box the view needs for the size it is drawn at now.
    PictureBox neededBox() const;
    // What the view asked for since its picture was set (tests read how often).
    const PictureNeed &need() const { return m_need; }
    // Shows a picture that is already at hand (a local file's preview), without loading.
    void setImage(const QImage &image);
    QImage image() const { return m_image; }

    void setFit(Fit fit);
    void setCornerRadius(int radius);
    void setPlaceholderColor(const QColor &color);
    State state() const { return m_state; }

    QSize sizeHint() const override { return {120, 120}; }

signals:
    void stateChanged(NetworkImageView::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setState(State state);
    enum class Request { none, waiting, running };
    // The load of a view that waits for sight, in the shared turn of such loads.
    void request();
    void startRequest();
    void dropRequest();
    // Lets the running request go: its wait to the loader, its turn to the next view once it has ended.
    void letRunningGo();
    // A load of the picture for `box` now, outside the turns of the views that wait for sight.
    void load(const PictureBox &box);
    // What a load brought for `box`: the picture, or, when it failed, the failed look unless a picture is
    // held already.
    void arrived(const QImage &image, const PictureBox &box);
    // After the view grew or moved to another screen: asks for its larger box when it needs one.
    void reconsiderSoon();
    void reconsider();
    friend struct SightTurns;

    QUrl m_url;
    QSize m_box; // in points
    QImage m_image;
    PictureBox m_heldBox; // of m_image
    PictureBox m_askBox;  // of the request waiting or running
    PictureNeed m_need;
    bool m_reconsidering = false;
    qreal m_paintedRatio = 0;
    State m_state = State::empty;
    Fit m_fit = Fit::cover;
    int m_radius = 8;
    QColor m_placeholder = QColor(255, 255, 255, 20);
    quint64 m_generation = 0;
    bool m_waitsForSight = false;
    bool m_inView = false;
    Request m_request = Request::none;
    std::shared_ptr<ImageLoader::LoadCancel> m_cancel; // of the running request
};
