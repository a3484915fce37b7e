/*
 * Builds the labelled form field: a QLineEdit for one line, or a text box fixed at maxLines lines,
 * with a wrapped error label under it and an optional icon button at its end. User edits reach
 * onUserEdit, which marks the field as edited and runs the validator. setText raises m_settingText
 * so that text set from code skips that path, and once the user has edited it also rechecks.
 * showError is the one place that stores, shows and restyles the error. The event filter keeps the
 * text box's height and the suffix's place in step with its style, font and size.
 */
#include "core/widgets/app_input.h"
#include "core/widgets/text/text_box_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Side of the square suffix button; the same value sets the room kept free for it in either kind
// of field.
constexpr int kSuffixSize = 32;

// The text box of a field of several lines; it makes room for the suffix button at its end.
class _TextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Viewport margins shrink only the text area, so wrapped lines end before the strip where the
    // suffix button is laid.
    void reserveRight(int width) { setViewportMargins(0, 0, width, 0); }
};
} // namespace

AppInput::AppInput(const QString &label, const QString &hint, int maxLines, Validator validator,
                   AppInputKeyboard keyboardType, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_errorLabel(new QLabel(this))
    , m_validator(std::move(validator))
    , m_keyboardType(keyboardType)
    , m_maxLines(std::max(1, maxLines)) {
    setObjectName(QStringLiteral("appInput"));
    m_label->setObjectName(QStringLiteral("appInputLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(
        QStringLiteral("color: rgba(255, 255, 255, 179); font-size: 12pt; font-weight: bold;"));

    if (m_maxLines > 1) {
        m_textEdit = new _TextBox(this);
        TextBoxLayout::install(m_textEdit); // a pasted blob without blanks costs its length, not its square
        m_textEdit->setPlaceholderText(hint);
        m_textEdit->setTabChangesFocus(true);
        m_textEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_textEdit->installEventFilter(this);
        m_field = m_textEdit;
        // QPlainTextEdit has no signal for user edits alone, so this fires for setText too;
        // m_settingText tells the two apart, while textChanged is emitted in both cases.
        connect(m_textEdit, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_settingText)
                onUserEdit();
            emit textChanged();
        });
    } else {
        m_lineEdit = new QLineEdit(this);
        m_lineEdit->setPlaceholderText(hint);
        m_field = m_lineEdit;
        // textEdited fires only for the user's typing, never for setText, so no flag is needed on
        // this path.
        connect(m_lineEdit, &QLineEdit::textEdited, this, [this] { onUserEdit(); });
        connect(m_lineEdit, &QLineEdit::textChanged, this, [this] { emit textChanged(); });
    }
    m_field->setObjectName(QStringLiteral("appInputField"));
    // The label's mnemonic moves the focus to the field.
    m_label->setBuddy(m_field);

    // Hints for on-screen keyboards; plain text keeps the defaults.
    switch (keyboardType) {
    case AppInputKeyboard::number:
        m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        break;
    case AppInputKeyboard::phone:
        m_field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
    case AppInputKeyboard::text:
        break;
    }

    m_errorLabel->setObjectName(QStringLiteral("appInputError"));
    m_errorLabel->setProperty("role", QStringLiteral("fieldError"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setContentsMargins(16, 6, 16, 0);
    // Hidden until showError is given an error.
    m_errorLabel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_label);
    layout->addSpacing(8);
    layout->addWidget(m_field);
    layout->addWidget(m_errorLabel);
    layout->addSpacing(20);

    // Only the text box gets a fixed height; the event filter repeats this whenever its style or
    // font changes.
    if (m_textEdit)
        updateTextBoxHeight();
}

QString AppInput::text() const {
    return m_lineEdit ? m_lineEdit->text() : m_textEdit->toPlainText();
}

void AppInput::setText(const QString &text) {
    // Raised around the widget's own setter so the multi-line textChanged handler does not treat
    // this as the user's edit.
    m_settingText = true;
    if (m_lineEdit)
        m_lineEdit->setText(text);
    else
        m_textEdit->setPlainText(text);
    m_settingText = false;
    // Once the user has edited the field it keeps following the text.
    if (m_userEdited && m_validator)
        showError(m_validator(text));
}

QString AppInput::label() const {
    return m_label->text();
}

// Reached only from the user's edits; from here on setText revalidates as well.
void AppInput::onUserEdit() {
    m_userEdited = true;
    if (m_validator)
        showError(m_validator(text()));
}

bool AppInput::validate() {
    // Without a validator the field always passes and any error shown is cleared.
    const std::optional<QString> error = m_validator ? m_validator(text()) : std::nullopt;
    showError(error);
    return !error.has_value();
}

void AppInput::showError(const std::optional<QString> &error) {
    m_error = error;
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setVisible(error.has_value());
    // The style sheet styles the field by its "error" property; a changed dynamic property is not
    // re-read until the widget is re-polished, and doing so only when the state flips spares the
    // cost on every key while an error stays.
    const bool was = m_field->property("error").toBool();
    if (was != error.has_value()) {
        m_field->setProperty("error", error.has_value());
        m_field->style()->unpolish(m_field);
        m_field->style()->polish(m_field);
        m_field->update();
    }
}

QToolButton *AppInput::setSuffixButton(const QIcon &icon, const QString &accessibleName,
                                       std::function<void()> onPressed) {
    // Built on the first call only; later calls just swap the icon, name, tooltip and action of
    // the same button.
    if (!m_suffix) {
        m_suffix = new QToolButton(m_field);
        m_suffix->setObjectName(QStringLiteral("appInputSuffix"));
        m_suffix->setAutoRaise(true);
        m_suffix->setCursor(Qt::PointingHandCursor);
        m_suffix->setFocusPolicy(Qt::TabFocus);
        m_suffix->setIconSize(QSize(20, 20));
        m_suffix->setFixedSize(kSuffixSize, kSuffixSize);
        m_suffix->setStyleSheet(QStringLiteral(
            "QToolButton { background: transparent; border: none; border-radius: 16px; padding: 0; }"
            "QToolButton:hover, QToolButton:focus { background: rgba(255, 255, 255, 20); }"));
        connect(m_suffix, &QToolButton::clicked, this, [this] {
            // The action is copied before it runs, so it may call setSuffixButton again and
            // replace m_suffixAction without destroying the function that is running.
            if (const std::function<void()> action = m_suffixAction)
                action();
        });
        if (m_lineEdit) {
            // A row inside the line edit pushes the button to its right edge, 8 px in; the text
            // margin keeps typed text from running under it.
            auto *row = new QHBoxLayout(m_lineEdit);
            row->setContentsMargins(0, 0, 8, 0);
            row->addStretch();
            row->addWidget(m_suffix, 0, Qt::AlignVCenter);
            m_lineEdit->setTextMargins(0, 0, kSuffixSize, 0);
        } else {
            // The text box has no layout for children, so the button is moved by hand: now, and on
            // each resize through the event filter.
            static_cast<_TextBox *>(m_textEdit)->reserveRight(kSuffixSize + 4);
            placeSuffix();
        }
    }
    m_suffix->setIcon(icon);
    m_suffix->setAccessibleName(accessibleName);
    m_suffix->setToolTip(accessibleName);
    m_suffixAction = std::move(onPressed);
    return m_suffix;
}

void AppInput::placeSuffix() {
    // Top right, 8 px in from the edges; one-line fields are skipped because their row layout
    // places the button.
    if (m_suffix && m_textEdit)
        m_suffix->move(m_textEdit->width() - kSuffixSize - 8, 8);
}

void AppInput::updateTextBoxHeight() {
    // Fixed at maxLines lines: the height of a laid-out line of the field's font, the document's margin
    // above and below, and the frame with its padding (the contents margins hold both). The text box
    // counts a line as shown only when it fits with a pixel to spare.
    m_textEdit->ensurePolished();
    // Lays out a sample line to get the height the text box gives a line of this font; the font's
    // line spacing stands in if no valid line comes back.
    QTextLayout probe(QStringLiteral("Ag"), m_textEdit->font());
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(1000);
    probe.endLayout();
    const qreal lineHeight = line.isValid() ? line.height() : QFontMetricsF(m_textEdit->font()).lineSpacing();
    const qreal docMargin = m_textEdit->document()->documentMargin();
    const QMargins frame = m_textEdit->contentsMargins();
    const int height =
        int(std::ceil(lineHeight * m_maxLines + 2 * docMargin)) + 1 + frame.top() + frame.bottom();
    m_textEdit->setFixedHeight(height);
}

bool AppInput::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_textEdit) {
        switch (event->type()) {
        // Polish and style changes can bring a new font or padding from the style sheet.
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            updateTextBoxHeight();
            break;
        case QEvent::Resize:
            placeSuffix();
            break;
        default:
            break;
        }
    }
    // The event always goes on, so the text box still handles it itself.
    return QWidget::eventFilter(watched, event);
}
