#pragma once

#include <QWidget>

class QVariantAnimation;

// A turning teal arc: the wait of a page body, a review page or the location picker. It turns only while
// it is shown.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        ring, // a short arc over a faint full ring, its width a tenth of the diameter (at least 3)
        arc,  // three quarters of a circle alone, 4 wide
    };

    explicit BusySpinner(int diameter = 36, Look look = Look::ring, QWidget *parent = nullptr);

    // A spinner with the long arc, 40 across, centred in the space it is given: the holder is named
    // `objectName`.
    static QWidget *centred(const QString &objectName, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_animation;
    Look m_look;
    qreal m_angle = 0;
};
