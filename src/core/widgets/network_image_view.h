#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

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

    // Starts loading; an empty or refused address shows the failed look at once.
    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    // Starts loading a file the user picked, through the loader's road for local files (read and decoded
    // off the interface thread, a plain file only, size checked), scaled to cover `cover`.
    void setLocalFile(const QString &path, QSize cover);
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

private:
    void setState(State state);

    QUrl m_url;
    QImage m_image;
    State m_state = State::empty;
    Fit m_fit = Fit::cover;
    int m_radius = 8;
    QColor m_placeholder = QColor(255, 255, 255, 20);
    quint64 m_generation = 0;
};
