#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QPainter;

// A circular progress ring: an arc over a track showing a fraction from 0 to 1, or a turning arc while
// the fraction is unknown (negative).
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QWidget *parent = nullptr);

    // A fraction from 0 to 1; a negative value turns without end.
    void setValue(double fraction);
    double value() const { return m_value; }
    void setColors(const QColor &arc, const QColor &track);

    QSize sizeHint() const override { return {44, 44}; }

    // Paints a ring into `rect`; `phase` (0 to 1) places the turning arc of an unknown fraction.
    static void paint(QPainter &painter, const QRectF &rect, double fraction, double phase, const QColor &arc,
                      const QColor &track, qreal width = 3.5);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_value = -1;
    double m_phase = 0;
    QColor m_arc;
    QColor m_track;
    QTimer m_turn;
};
