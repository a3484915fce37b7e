#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A turning arc that shows work in progress; it turns only while it is shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(const QColor &color, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {40, 40}; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QVariantAnimation *m_turn;
};

// A spinner centred in the space it is given.
QWidget *centredSpinner(const QColor &color, const QString &objectName, QWidget *parent);
