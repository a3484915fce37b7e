#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A rounded placeholder block whose fill shimmers from the glass colour to white at 10 % and back, for
// the loading look of a page. Blocks of one page shimmer in step.
class ShimmerBlock : public QWidget {
    Q_OBJECT
public:
    // A width of -1 fills the row; a height of -1 fills the column.
    ShimmerBlock(int width, int height, int radius = 8, QWidget *parent = nullptr);

    qreal phase() const { return m_phase; }
    // A thin rim around the block (none at first), as placeholder fields show.
    void setRim(const QColor &color) {
        m_rim = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_animation;
    int m_radius;
    qreal m_phase = 0;
    QColor m_rim = Qt::transparent;
};
