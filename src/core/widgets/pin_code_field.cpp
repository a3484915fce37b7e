/*
 * Paints an entry of four round cells on top of a QLineEdit that draws none of its own text. Every
 * text change goes through normalize(): blanks are removed, the text is cut to kLength, the cursor
 * is held at the end, and codeChanged fires only when the result differs from m_lastCode. Keys,
 * mouse and focus handlers throw away anything that would move the cursor or select. When the code
 * grows, the newest character scales from 0.4 to 1.0 over 180 ms, driven by m_fillAnimation.
 */
#include "core/widgets/pin_code_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {
const QColor kOrange(0xFF, 0x66, 0x00);
const QColor kGrey(0xB0, 0xB5, 0xBB);

// Tabs and line breaks are whitespace; any other control character is dropped as well.
bool isBlank(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control;
}
} // namespace

PinCodeField::PinCodeField(QWidget *parent)
    : QLineEdit(parent)
    , m_fillAnimation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("pinCodeField"));
    // The fixed size follows from the constants: 4 × 50 + 3 × 16 = 248 wide and 50 tall.
    setFixedSize(kLength * kCellSize + (kLength - 1) * kGap, kCellSize);
    setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setCursor(Qt::IBeamCursor);
    // The cells are painted here; the line edit's own text and cursor are not drawn.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: transparent; }"));

    m_fillAnimation->setDuration(180);
    m_fillAnimation->setEasingCurve(QEasingCurve::InQuad);
    m_fillAnimation->setStartValue(0.4);
    m_fillAnimation->setEndValue(1.0);
    // paintEvent uses the scale only for m_animatedCell.
    connect(m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_animatedScale = value.toDouble();
        update();
    });
    connect(m_fillAnimation, &QVariantAnimation::finished, this, [this] {
        // Once the animation ends, no cell is drawn scaled.
        m_animatedCell = -1;
        update();
    });

    // Each edit, including a paste, reaches normalize() through textChanged.
    connect(this, &QLineEdit::textChanged, this, &PinCodeField::normalize);
    connect(this, &QLineEdit::cursorPositionChanged, this, &PinCodeField::keepCursorAtEnd);
    connect(this, &QLineEdit::selectionChanged, this, &PinCodeField::keepCursorAtEnd);
}

int PinCodeField::focusedCell() const {
    // For example, "12" with focus gives 2, the third cell; "1234" gives -1.
    if (!hasFocus() || text().size() >= kLength)
        return -1;
    return int(text().size());
}

void PinCodeField::normalize() {
    // setText below emits textChanged again; this flag makes that nested call return, and the
    // outer call finishes the work.
    if (m_normalizing)
        return;
    QString code;
    for (QChar c : text()) {
        if (!isBlank(c))
            code.append(c);
    }
    // For example, pasting "3 4 5" after "12" gives "123 4 5", which becomes "12345" and then
    // "1234".
    code.truncate(kLength);
    if (code != text()) {
        m_normalizing = true;
        setText(code);
        m_normalizing = false;
    }
    keepCursorAtEnd();
    // A change that normalizes away, such as pasting only spaces, emits nothing and starts no
    // animation.
    if (code == m_lastCode)
        return;
    // Only growth animates, and only the last filled cell; backspace just repaints and emits.
    const bool grew = code.size() > m_lastCode.size();
    m_lastCode = code;
    if (grew) {
        m_animatedCell = int(code.size()) - 1;
        m_fillAnimation->stop();
        // Stopping first restarts the animation from 0.4 even when the previous one is still
        // running.
        m_fillAnimation->start();
    }
    update();
    emit codeChanged(code);
}

void PinCodeField::keepCursorAtEnd() {
    if (hasSelectedText())
        deselect();
    // Moving the cursor emits cursorPositionChanged, which calls back here; at the end position
    // nothing changes, so the calls stop.
    if (cursorPosition() != text().size())
        setCursorPosition(int(text().size()));
}

void PinCodeField::keyPressEvent(QKeyEvent *event) {
    // The cursor always stands after the last character: moving it or selecting is not offered.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        // Cursor movement and forward deletion are accepted here and never reach QLineEdit.
        event->accept();
        return;
    default:
        break;
    }
    // Select-all, undo and redo are swallowed as well, so no selection or earlier text state is
    // brought in.
    if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo)) {
        event->accept();
        return;
    }
    // Everything else goes to the line edit, including typing, backspace and the paste shortcut;
    // the cursor is then sent back to the end.
    QLineEdit::keyPressEvent(event);
    keepCursorAtEnd();
}

void PinCodeField::mousePressEvent(QMouseEvent *event) {
    // A left click only gives focus; it never places the cursor or starts a selection. Other
    // buttons go to the base class.
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        keepCursorAtEnd();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void PinCodeField::mouseMoveEvent(QMouseEvent *event) {
    // Accepting without passing on blocks drag selection.
    event->accept();
}

void PinCodeField::mouseDoubleClickEvent(QMouseEvent *event) {
    // Accepting without passing on blocks selecting a word by double-click.
    event->accept();
}

void PinCodeField::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    // Removes any select-all the line edit makes on focus and puts the cursor after the last
    // character.
    keepCursorAtEnd();
    update();
}

void PinCodeField::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // Repaints so the focused cell loses its thicker orange ring.
    update();
}

void PinCodeField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPointSizeF(24);
    font.setBold(true);
    p.setFont(font);
    const QString code = text();
    const int focused = focusedCell();
    for (int i = 0; i < kLength; ++i) {
        const bool filled = i < code.size();
        // The focused cell gets a 3-pixel ring and the others a 2-pixel one.
        const qreal border = i == focused ? 3.0 : 2.0;
        // A cell is orange when it is filled or is the next to fill; an empty cell is grey.
        const QColor color = (filled || i == focused) ? kOrange : kGrey;
        // Cell i starts at i × 66, so cell 2 spans x 132 to 182.
        const QRectF cell(i * (kCellSize + kGap), 0, kCellSize, kCellSize);
        // Shrinking by half the pen width keeps the stroke inside the 50 × 50 cell.
        const QRectF circle = cell.adjusted(border / 2, border / 2, -border / 2, -border / 2);
        p.setPen(QPen(color, border));
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        if (!filled)
            continue;
        p.save();
        if (i == m_animatedCell) {
            // Scales around the cell's centre rather than the widget's origin, so the character
            // grows in place.
            p.translate(cell.center());
            p.scale(m_animatedScale, m_animatedScale);
            p.translate(-cell.center());
        }
        p.setPen(kOrange);
        p.drawText(cell, Qt::AlignCenter, QString(code.at(i)));
        p.restore();
    }
}
