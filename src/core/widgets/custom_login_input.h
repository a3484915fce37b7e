#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

// The labelled password field of the sign-in pages: a bold label above a white one-line field that masks
// what is typed. Enter in the field runs `onSubmitted` with the text, when one is given. It checks
// nothing: the pages decide.
class CustomLoginInput : public QWidget {
    Q_OBJECT
public:
    CustomLoginInput(const QString &label, const QString &hint,
                     std::function<void(const QString &)> onSubmitted = {}, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_field; }
    QLabel *label() const { return m_label; }
    QString text() const;

private:
    QLabel *m_label;
    QLineEdit *m_field;
};

// The look the sign-in pages' fields share.
namespace SignInFieldStyle {
inline constexpr const char *hintColor = "#7D8592";
inline constexpr const char *focusColor = "#EB6200";
inline constexpr const char *borderColor = "#D0D5DD";
// The bold black label above a field, named for screen readers after the field it labels.
QLabel *makeLabel(const QString &text, QWidget *field, QWidget *parent);
// White fill, black text and the grey hint colour on a line edit.
void applyPalette(QLineEdit *field);
} // namespace SignInFieldStyle
