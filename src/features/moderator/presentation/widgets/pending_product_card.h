#pragma once

#include "features/product/data/models/product_model.h"

#include <QFrame>
#include <functional>

class QToolButton;
class QVariantAnimation;

// One card of the pending products grid: the first photo, the name, price and
// seller phone, and the two decision buttons. A click elsewhere on the card
// opens the product's review page (`onOpen`). Under the pointer its rim turns
// to the accent colour with a soft glow.
class PendingProductCard : public QFrame {
    Q_OBJECT
public:
    using Action = std::function<void(qint64 productId, const QString &action)>;

    PendingProductCard(const Product &product, Action onAction, std::function<void()> onOpen,
                       QWidget *parent = nullptr);

    qint64 productId() const { return m_productId; }
    bool isHovered() const { return m_hovered; }
    QToolButton *approveButton() const { return m_approve; }
    QToolButton *rejectButton() const { return m_reject; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovered(bool hovered);

    qint64 m_productId;
    std::function<void()> m_onOpen;
    QToolButton *m_approve;
    QToolButton *m_reject;
    bool m_hovered = false;
    double m_glow = 0; // 0 at rest, 1 while hovered
    QVariantAnimation *m_animation;
};
