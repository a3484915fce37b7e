#pragma once

#include <QColor>
#include <QPushButton>

class QVariantAnimation;

// The full-width submit button of the sign-in pages: a rounded face in the page's colour with white
// text, light grey with dark grey text while disabled; while loading it shows a white spinner instead
// of the text (the text stays its accessible name) on the face's own colour.
class AuthSubmitButton : public QPushButton {
    Q_OBJECT
public:
    struct Look {
        QColor color;
        int height = 50;
        int radius = 8;
        qreal fontSize = 18;
        int fontWeight = 700;
        int spinnerSize = 20;
    };

    AuthSubmitButton(const QString &text, const Look &look, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    bool m_loading = false;
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
};
