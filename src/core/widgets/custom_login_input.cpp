/*
 * Builds the masked password field of the sign-in pages, plus two helpers that the phone field
 * reuses. makeLabel makes a plain-text label, ties it to its field as buddy and gives the field
 * the label's text as accessible name. applyPalette sets the colours that the style sheets do not
 * cover. The constructor styles the line edit, stacks the label above it and forwards Enter to the
 * optional callback.
 */
#include "core/widgets/custom_login_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QLabel *SignInFieldStyle::makeLabel(const QString &text, QWidget *field, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // Plain text keeps markup characters in a translated label from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
        QStringLiteral("color: black; font-size: 14pt; font-weight: bold; background: transparent;"));
    // The buddy link makes the label's mnemonic, when it has one, move focus to the field.
    label->setBuddy(field);
    field->setAccessibleName(text);
    return label;
}

void SignInFieldStyle::applyPalette(QLineEdit *field) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    // The colours are stored as Latin-1 strings, so the same constants serve both QColor here and
    // the style-sheet text elsewhere.
    palette.setColor(QPalette::PlaceholderText, QColor(QString::fromLatin1(hintColor)));
    palette.setColor(QPalette::Highlight, QColor(QString::fromLatin1(focusColor)));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    field->setPalette(palette);
}

CustomLoginInput::CustomLoginInput(const QString &label, const QString &hint,
                                   std::function<void(const QString &)> onSubmitted, QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this)) {
    setObjectName(QStringLiteral("customLoginInput"));
    m_field->setObjectName(QStringLiteral("customLoginInputField"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(hint);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: white; color: black; font-size: 14pt;"
                       " border: 1px solid %1; border-radius: 8px; padding: 8px 12px; }"
                       "QLineEdit:focus { border: 2px solid %2; padding: 7px 11px; }")
            .arg(QString::fromLatin1(SignInFieldStyle::borderColor),
                 QString::fromLatin1(SignInFieldStyle::focusColor)));
    SignInFieldStyle::applyPalette(m_field);
    m_label = SignInFieldStyle::makeLabel(label, m_field, this);
    m_label->setObjectName(QStringLiteral("customLoginInputLabel"));

    // With no callback, Enter does nothing here. The callback is moved into the lambda, and `this`
    // as context ends the connection when the widget goes.
    if (onSubmitted) {
        connect(m_field, &QLineEdit::returnPressed, this,
                [this, onSubmitted = std::move(onSubmitted)] { onSubmitted(m_field->text()); });
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_label);
    column->addWidget(m_field);
}

QString CustomLoginInput::text() const {
    return m_field->text();
}
