#pragma once

#include <QList>
#include <QPoint>
#include <QUrl>
#include <QWidget>
#include <optional>

class NetworkImageView;
class QLabel;

// A horizontal pager of remote photos, one page each, fitted whole on black. It
// turns by dragging, the mouse wheel and the arrow keys; with more than one
// photo a tag shows "position/count".
class PhotoPager : public QWidget {
    Q_OBJECT
public:
    explicit PhotoPager(const QList<QUrl> &photos, QWidget *parent = nullptr);

    int currentIndex() const { return m_index; }
    int count() const { return int(m_pages.size()); }
    void setCurrentIndex(int index);
    QString tagText() const;
    QLabel *tag() const { return m_tag; }
    NetworkImageView *page(int index) const { return m_pages.value(index); }

signals:
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();

    QList<NetworkImageView *> m_pages;
    QLabel *m_tag;
    int m_index = 0;
    int m_dragOffset = 0;
    std::optional<QPoint> m_pressAt;
    int m_wheelRest = 0;
};
