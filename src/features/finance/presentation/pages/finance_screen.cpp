/*
 * Draws a stand-alone panel: a widget fixed at 400 pixels high that stretches sideways and paints
 * a grey-blue outlined box with both diagonals.
 */
#include "features/finance/presentation/pages/finance_screen.h"

#include <QPainter>

FinanceScreen::FinanceScreen(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("financeScreen"));
    setFixedHeight(400);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FinanceScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x45, 0x5A, 0x64), 2.0));
    p.setBrush(Qt::NoBrush);
    // Inset by half the 2-pixel pen so the stroke stays wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.drawRect(box);
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}
