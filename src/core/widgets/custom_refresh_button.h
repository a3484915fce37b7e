#pragma once

#include "core/widgets/hoverable_button.h"

#include <functional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QVariantAnimation;

// A square refresh button whose icon turns, one turn a second, while its asynchronous action runs.
// Clicks are not blocked meanwhile: a second click runs the action again, and the icon stops when
// either run ends. A failure of the action is logged.
class CustomRefreshButton : public HoverableButton {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;

    explicit CustomRefreshButton(Action onPressed, QWidget *parent = nullptr);
    ~CustomRefreshButton() override;

    void setOnPressed(Action onPressed) { m_onPressed = std::move(onPressed); }

    bool isSpinning() const;
    // The icon's turn in degrees, 0 when upright.
    qreal iconAngle() const { return m_angle; }
    QAbstractButton *button() const { return m_face; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> run();
    void startSpinning();
    void stopSpinning();

    Action m_onPressed;
    QAbstractButton *m_face;
    QVariantAnimation *m_rotation = nullptr;
    qreal m_angle = 0;
};
