#pragma once

#include <QWidget>

class QVariantAnimation;

// A turning teal arc: something is being loaded.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int side = 40, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_angle = 0;
    QVariantAnimation *m_turn;
};
