#pragma once

#include <QWidget>

class QVariantAnimation;

// A loading placeholder: a rounded shape in faint white over which a lighter band sweeps, over and over.
class ShimmerBlock : public QWidget {
    Q_OBJECT
public:
    // `size` fixed when it has a width; with a height only, the block takes the width it is given; with
    // neither, whatever its layout gives it.
    explicit ShimmerBlock(QSize size, int cornerRadius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_radius;
    qreal m_phase = 0;
    QVariantAnimation *m_sweep;
};
