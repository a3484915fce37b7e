#pragma once

#include <QLineEdit>

class QVariantAnimation;

// The four-cell entry of an SMS code: one line of four round cells 50 × 50, each showing its character
// in orange. Typing fills the next empty cell, backspace empties the last filled one, and a pasted text
// fills the cells from the first empty one (blanks and line breaks are dropped, what does not fit is
// cut off). The characters are shown, not masked.
class PinCodeField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kLength = 4;
    static constexpr int kCellSize = 50;
    static constexpr int kGap = 16;

    explicit PinCodeField(QWidget *parent = nullptr);

    QString code() const { return text(); }
    bool isComplete() const { return text().size() == kLength; }

    // The cell that shows the focus mark: the next one to fill, or -1 (no focus, or all filled).
    int focusedCell() const;

signals:
    // After every change of the code (once per change, with the code as it stands).
    void codeChanged(const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void normalize();
    void keepCursorAtEnd();

    QString m_lastCode;
    bool m_normalizing = false;
    QVariantAnimation *m_fillAnimation;
    int m_animatedCell = -1;
    qreal m_animatedScale = 1.0;
};
