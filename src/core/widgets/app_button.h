#pragma once

#include "core/widgets/hoverable_button.h"

#include <QIcon>
#include <QString>
#include <functional>

class QAbstractButton;
class QVariantAnimation;

enum class AppButtonVariant { primary, outline };

// The standard button of the forms and toolbars: a pill of the given size, zoomed while hovered.
// Without an action it is drawn disabled; while loading it shows a spinner and ignores clicks but keeps
// its look. A width of -1 fills the row.
class AppButton : public HoverableButton {
    Q_OBJECT
public:
    static constexpr int kFill = -1;

    AppButton(const QString &text, std::function<void()> onPressed,
              AppButtonVariant variant = AppButtonVariant::primary, bool isLoading = false, int width = kFill,
              int height = 48, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool hasOnPressed() const { return bool(m_onPressed); }
    void setOnPressed(std::function<void()> onPressed);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon);
    AppButtonVariant variant() const { return m_variant; }
    void setVariant(AppButtonVariant variant);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    int buttonWidth() const { return m_width; }
    int buttonHeight() const { return m_height; }
    void setButtonSize(int width, int height);

    // The pressable face: keyboard focus, activation and the screen reader's button.
    QAbstractButton *button() const { return m_face; }
    // The spinner's turn, for painting.
    qreal spinnerPhase() const { return m_spinnerPhase; }

private:
    void press();
    void refresh();

    QString m_text;
    std::function<void()> m_onPressed;
    QIcon m_icon;
    AppButtonVariant m_variant;
    bool m_loading;
    int m_width;
    int m_height;
    QAbstractButton *m_face;
    QVariantAnimation *m_spinner;
    qreal m_spinnerPhase = 0;
};
