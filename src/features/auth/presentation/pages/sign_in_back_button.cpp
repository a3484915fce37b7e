#include "features/auth/presentation/pages/sign_in_back_button.h"

#include <QPainter>

SignInBackButton::SignInBackButton(const QString &name, QWidget *parent)
    : QToolButton(parent) {
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
    setAutoRaise(true);
    setAttribute(Qt::WA_Hover);
}

void SignInBackButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, isDown() ? 40 : 20));
        p.drawEllipse(QRectF(rect()));
    }
    // An arrow of size 20, pointing left.
    const QRectF box((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20);
    p.setPen(QPen(QColor(0x21, 0x21, 0x21), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal y = box.center().y();
    p.drawLine(QPointF(box.left() + 3, y), QPointF(box.right() - 3, y));
    p.drawPolyline(QPolygonF{QPointF(box.left() + 9, y - 6), QPointF(box.left() + 3, y),
                             QPointF(box.left() + 9, y + 6)});
}
