#pragma once

#include <QWidget>

// The reports page for now: an empty box crossed by its two diagonals, 400 high, as wide as the area.
class FinanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinanceScreen(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(400, 400); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
