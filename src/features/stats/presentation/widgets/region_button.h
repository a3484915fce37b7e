#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// One region choice of the statistics page: a pill 175 wide, orange when selected; the mouse over it
// (or the selection) gives it an orange rim, a glow, a slight zoom and a bold label.
class RegionButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 175;
    static constexpr int kHeight = 40;
    static constexpr int kMargin = 5; // room for the zoom and the glow; half of the gap between buttons

    RegionButton(const QString &label, bool selected, QWidget *parent = nullptr);

    // The region's name as it was given (text() holds it with every "&" doubled).
    const QString &label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // Selected or under the mouse.
    bool isActive() const { return m_selected || m_hovered; }

    QSize sizeHint() const override { return {kWidth + 2 * kMargin, kHeight + 2 * kMargin}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    QString m_label;
    bool m_selected;
    bool m_hovered = false;
    qreal m_progress; // 0 at rest, 1 active
    QVariantAnimation *m_animation;
};
