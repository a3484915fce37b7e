#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

// Paints a widget scaled around its centre, over an optional soft rounded-rectangle shadow. Neither
// the zoom nor the shadow takes layout space: both may spill over the neighbours, as a transform does.
class HoverZoomEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    struct Shadow {
        QColor color;
        QPointF offset;
        qreal blurRadius = 0;
        qreal cornerRadius = 0;
        bool operator==(const Shadow &) const = default;
    };

    explicit HoverZoomEffect(qreal maxZoom, QObject *parent = nullptr);

    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    const std::optional<Shadow> &shadow() const { return m_shadow; }
    void setShadow(const std::optional<Shadow> &shadow);

    QRectF boundingRectFor(const QRectF &rect) const override;

    // A soft shadow of a rounded rectangle of the given size in the colour; `pad` tells how far the
    // image reaches beyond the rectangle on each side.
    static QImage renderShadow(const QSizeF &size, qreal cornerRadius, qreal blurRadius, const QColor &color,
                               qreal devicePixelRatio, int *pad);

protected:
    void draw(QPainter *painter) override;

private:
    const QImage &shadowImage(const QSize &size, qreal devicePixelRatio);

    qreal m_zoom = 1.0;
    qreal m_maxZoom;
    std::optional<Shadow> m_shadow;
    QImage m_shadowCache;
    QSize m_shadowCacheSize;
    int m_shadowPad = 0;
};

// A wrapper that zooms what it wraps while the mouse is over it (hand cursor) and runs an action on a
// click. The zoom is animated with an ease-out curve that overshoots slightly before settling.
class HoverableButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 200;
    static constexpr qreal kDefaultScale = 1.05;

    explicit HoverableButton(QWidget *child = nullptr, std::function<void()> onTap = {},
                             int durationMs = kDefaultDurationMs, qreal scale = kDefaultScale,
                             QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    void setChild(QWidget *child);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    bool hasOnTap() const { return bool(m_onTap); }

    int duration() const { return m_durationMs; }
    qreal scale() const { return m_scale; }
    bool isHovered() const { return m_hovered; }
    // The zoom painted now (1 at rest, the scale once the animation into hover settles).
    qreal currentZoom() const;
    HoverZoomEffect *zoomEffect() const { return m_effect; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovered(bool hovered);

    QPointer<QWidget> m_child;
    std::function<void()> m_onTap;
    int m_durationMs;
    qreal m_scale;
    bool m_hovered = false;
    bool m_pressed = false;
    HoverZoomEffect *m_effect;
    QVariantAnimation *m_animation;
};
