#pragma once

#include <QAbstractButton>
#include <QColor>

class QPainter;
class QVariantAnimation;

// A painted button of the directory pages that lightens and takes a teal rim under the mouse: the hover
// state with its 200 ms fade, and the rounded glass box with that rim and the keyboard-focus ring.
class HoverGlassButton : public QAbstractButton {
    Q_OBJECT
public:
    bool isHovered() const { return m_hovered; }

protected:
    // The box's colours at rest and under the mouse, and its corner radius.
    struct GlassLook {
        QColor fill;
        QColor hoverFill;
        QColor rim;
        QColor hoverRim;
        qreal radius;
    };

    explicit HoverGlassButton(QWidget *parent);

    // How far the hover fade has gone: 0 at rest, 1 under the mouse.
    qreal hoverProgress() const { return m_progress; }
    // Paints the box at the fade's current point, and the focus ring when the button has the focus.
    void paintGlassBox(QPainter &p, const QRectF &box, const GlassLook &look) const;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
    qreal m_progress = 0;
    QVariantAnimation *m_animation;
};
