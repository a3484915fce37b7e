#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The labelled phone field of the sign-in pages: a bold label above a white one-line field that has a
// fixed prefix in front of the text: the Uzbek flag, "+998" and a thin separator. The prefix is not part
// of the text, and the field accepts any characters: the pages keep the digits and put "998" in front.
class CustomRegisterInput : public QWidget {
    Q_OBJECT
public:
    CustomRegisterInput(const QString &label, const QString &hint, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_field; }
    QLabel *label() const { return m_label; }
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_box;
    QLineEdit *m_field;
    QLabel *m_label;
};
