#pragma once

#include "core/utils/validators.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

enum class AppInputKeyboard { text, number, phone };

// A labelled form field: the label above, the field (one line, or a fixed-height text box for more than
// one line), the validator's error under it. The field validates as the user types, from the user's
// first edit on; text set from code is not checked until the form calls validate().
class AppInput : public QWidget {
    Q_OBJECT
public:
    AppInput(const QString &label, const QString &hint = {}, int maxLines = 1, Validator validator = {},
             AppInputKeyboard keyboardType = AppInputKeyboard::text, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text from code; it does not count as the user's edit.
    void setText(const QString &text);

    QString label() const;
    int maxLines() const { return m_maxLines; }
    AppInputKeyboard keyboardType() const { return m_keyboardType; }
    void setValidator(Validator validator) { m_validator = std::move(validator); }

    // An icon button at the end of the field; icon-only, so it carries an accessible name and tooltip.
    QToolButton *setSuffixButton(const QIcon &icon, const QString &accessibleName,
                                 std::function<void()> onPressed);
    QToolButton *suffixButton() const { return m_suffix; }

    // The form's check: runs the validator, shows its error (or clears it) and tells whether it passed.
    bool validate();
    // The error shown under the field now, if any.
    std::optional<QString> errorText() const { return m_error; }

    // The editing widget: a QLineEdit for one line, a QPlainTextEdit otherwise.
    QWidget *field() const { return m_field; }
    QLineEdit *lineEdit() const { return m_lineEdit; }
    QPlainTextEdit *textEdit() const { return m_textEdit; }
    QLabel *labelWidget() const { return m_label; }
    QLabel *errorLabel() const { return m_errorLabel; }

signals:
    // The text changed (text() reads it). It carries no copy: a key in a long description costs its
    // paragraph, not a copy of the whole text.
    void textChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onUserEdit();
    void showError(const std::optional<QString> &error);
    void updateTextBoxHeight();
    void placeSuffix();

    QLabel *m_label;
    QWidget *m_field;
    QLineEdit *m_lineEdit = nullptr;
    QPlainTextEdit *m_textEdit = nullptr;
    QLabel *m_errorLabel;
    QToolButton *m_suffix = nullptr;
    std::function<void()> m_suffixAction;
    Validator m_validator;
    AppInputKeyboard m_keyboardType;
    int m_maxLines;
    bool m_userEdited = false;
    bool m_settingText = false;
    std::optional<QString> m_error;
};
