/*
 * Shows a plain text in a QLabel that wraps it through a TextLayout, which is handed the label's
 * text, font, line limit, alignment and direction each time it is asked for. Sizes come from that
 * layout: sizeHint measures the widest paragraph of the shown start, capped at the preferred
 * characters, and heightForWidth asks the layout for its height. Painting shapes only the part of
 * the label on screen, then queues shapeAhead to shape around it over later event loop turns and
 * applyShift to push new heights into the enclosing scroll area. m_pendingShift is shared by
 * paintEvent, shapeAhead, applyShift and positionAt, so clicks land on the lines as they are
 * drawn. The selection is a pair of indices into text(), driven by the mouse, keys and a context
 * menu.
 */
#include "core/widgets/text/wrap_label.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QAbstractScrollArea>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// The least width of a wrapping label: a few characters, whatever the text.
constexpr int kWrapLeastChars = 4;

} // namespace

WrapLabel::WrapLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Height follows width, so a parent layout asks heightForWidth() for this label's height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Everything outside the text box: frame and contents margins, the margin on both sides, and a
// positive indent once, since textBox() takes the indent off one side only.
int WrapLabel::extraWidth() const {
    return width() - contentsRect().width() + 2 * margin() + (indent() > 0 ? indent() : 0);
}

int WrapLabel::extraHeight() const {
    return height() - contentsRect().height() + 2 * margin();
}

const TextLayout &WrapLabel::textLayout() const {
    // QLabel's setters are not virtual: the layout takes the label's state when it is used, and keeps
    // what it laid out while that state stays the same.
    m_layout.setText(text());
    m_layout.setFont(font());
    m_layout.setMaxLines(m_maxLines);
    m_layout.setAlignment(alignment() & Qt::AlignHorizontal_Mask);
    m_layout.setTextDirection(layoutDirection());
    return m_layout;
}

int WrapLabel::heightForWidth(int width) const {
    // For example, 300 wide with an extraWidth of 10 lays the text out in 290; taking at least one
    // font line keeps an empty text one line high.
    const qreal textHeight = textLayout().size(width - extraWidth()).height();
    const int lineHeight = fontMetrics().height();
    return qMax(lineHeight, int(std::ceil(textHeight))) + extraHeight();
}

QSize WrapLabel::sizeHint() const {
    // The widest paragraph of what is shown, on one line; measured again when the text or font changes.
    // Only the start is measured: a paragraph longer than the widest the label asks to be asks for that.
    const QString &current = text();
    // A cheap check: an unchanged QString copy shares its data, so comparing the pointer and size
    // spots a new text without comparing characters.
    const bool same = m_oneLineText.constData() == current.constData() && m_oneLineText.size() == current.size();
    if (m_oneLine < 0 || !same || m_oneLineFont != font()) {
        m_oneLineText = current;
        m_oneLineFont = font();
        const QFontMetrics metrics = fontMetrics();
        // With 80 preferred characters at most 640 are measured; past the preferred width the hint
        // is capped anyway.
        const qsizetype look = qsizetype(m_preferredChars) * 8;
        m_oneLine = 0;
        const qsizetype cap = m_layout.maxShownChars();
        const QStringView shown = QStringView(current).left(cap > 0 ? qMin(cap, look) : look);
        qsizetype start = 0;
        // `<=` also visits the part after the last newline, even an empty one; start then passes
        // the end and stops the loop.
        while (start <= shown.size()) {
            qsizetype end = shown.indexOf(u'\n', start);
            if (end < 0)
                end = shown.size();
            const QStringView part = shown.mid(start, end - start);
            // The last part was cut by `look`, not by the cap or the text's end, so the paragraph
            // goes on and is taken to fill the preferred width.
            if (end == shown.size() && shown.size() < current.size() && (cap <= 0 || shown.size() < cap))
                m_oneLine = qMax(m_oneLine, metrics.averageCharWidth() * m_preferredChars); // goes on
            else
                m_oneLine = qMax(m_oneLine, metrics.horizontalAdvance(TextLayout::shownText(part.toString(), look)));
            start = end + 1;
        }
    }
    // For example, an average character of 7 pixels and 80 preferred characters cap the width at
    // 560, while a 200 pixel paragraph asks for 201 plus the extra width.
    const int width = qMin(m_oneLine + 1, fontMetrics().averageCharWidth() * m_preferredChars) + extraWidth();
    return {width, heightForWidth(width)};
}

QSize WrapLabel::minimumSizeHint() const {
    const int width = fontMetrics().averageCharWidth() * kWrapLeastChars + extraWidth();
    // Never wider than the size hint, so a text of two characters does not ask for four.
    return {qMin(width, sizeHint().width()), fontMetrics().height() + extraHeight()};
}

void WrapLabel::setMaxShownChars(qsizetype chars) {
    m_layout.setMaxShownChars(chars);
    // The cap changes what sizeHint measures, which its text and font check would not notice.
    m_oneLine = -1;
    updateGeometry();
    updateTip();
    update();
}

void WrapLabel::setPreferredChars(int chars) {
    // At least 1, so the measured length and the capped width stay positive.
    m_preferredChars = qMax(1, chars);
    updateGeometry();
}

void WrapLabel::setMaxLines(int lines) {
    m_maxLines = qMax(0, lines);
    updateGeometry();
    updateTip();
    update();
}

bool WrapLabel::isElided() const {
    return textLayout().isElided(width() - extraWidth());
}

void WrapLabel::updateTip() {
    // An empty tip clears one set while the text was elided.
    if (m_maxLines > 0)
        setToolTip(isElided() ? TextLayout::tip(text()) : QString());
}

void WrapLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    // Whether the text is elided depends on the width, so the tip is checked again after each
    // resize.
    updateTip();
}

int WrapLabel::lineCount() const {
    return textLayout().lineCount(width() - extraWidth());
}

QRectF WrapLabel::textBox() const {
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (indent() > 0) {
        // visualAlignment turns leading and trailing into left and right for the layout direction,
        // so the indent goes on the side the text starts from.
        const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment());
        if (horizontal & Qt::AlignLeft)
            box.setLeft(box.left() + indent());
        else if (horizontal & Qt::AlignRight)
            box.setRight(box.right() - indent());
    }
    return box;
}

QPointF WrapLabel::placed() const {
    const QRectF box = textBox();
    // The whole text is drawn above the box by m_viewTop, with no vertical alignment.
    if (m_viewTop >= 0) // a slice of a taller whole: from its top
        return {box.left(), box.top() - m_viewTop};
    const qreal textHeight = textLayout().size(box.width()).height();
    qreal top = box.top();
    // For example, a box 100 high and a text 40 high put the text 30 below the box top.
    if (alignment() & Qt::AlignVCenter)
        top += (box.height() - textHeight) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += box.height() - textHeight;
    return {box.left(), top};
}

void WrapLabel::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.setClipRect(contentsRect());
    TextLayout::Selection selection;
    if (m_selectable) {
        selection.anchor = m_anchor;
        selection.cursor = m_cursor;
        selection.background = palette().brush(QPalette::Highlight);
        selection.foreground = palette().brush(QPalette::HighlightedText);
    }
    // Only the lines in the part to paint: a long value in a scrolled page paints what shows. The part
    // of the label on screen (its part in a scroll area's viewport) and a margin are shaped first; what
    // the user reads keeps its place while the heights above it are corrected.
    const QRectF clip = QRectF(event->rect()).intersected(QRectF(contentsRect()));
    const TextLayout &layout = textLayout();
    const qreal width = textBox().width();
    QPointF origin = placed();
    if (!clip.isEmpty()) {
        // The part of the label not hidden, such as its part in a viewport; an invisible label or
        // an empty region falls back to the area being painted.
        QRect shown = isVisible() ? visibleRegion().boundingRect() : QRect();
        shown = (shown.isEmpty() ? event->rect() : shown).intersected(contentsRect());
        const qreal before = layout.size(width).height();
        // In the text's coordinates: the text is drawn at origin minus the pending shift, so that
        // shift is added back.
        const qreal top = shown.top() - origin.y() + m_pendingShift;
        // What shows now; the margin around it in the turns after, a few pieces at a time.
        bool done = true;
        // The returned distance is how far what shows moved as heights above it were corrected;
        // adding it to the pending shift draws the same lines at the same place.
        const qreal moved = layout.prepareView(width, top, top + shown.height(), 0, 0, &done);
        m_pendingShift += moved;
        m_shownTop = top + moved;
        m_shownBottom = m_shownTop + shown.height();
        if (layout.isEstimated(width) && !m_aheadQueued) {
            m_aheadQueued = true;
            QTimer::singleShot(0, this, &WrapLabel::shapeAhead);
        }
        // Half a pixel or more rounds to a scroll step in applyShift; a changed total height needs
        // new geometry even without a shift.
        if ((qAbs(m_pendingShift) >= 0.5 || layout.size(width).height() != before) && !m_shiftQueued) {
            m_shiftQueued = true;
            QTimer::singleShot(0, this, &WrapLabel::applyShift);
        }
    }
    // Lines stay where the user saw them until applyShift moves the scroll bar by the same amount.
    origin.ry() -= m_pendingShift;
    layout.draw(&painter, origin, width, selection, clip);
}

void WrapLabel::shapeAhead() {
    // Cleared first so this call may queue itself again below.
    m_aheadQueued = false;
    const TextLayout &layout = textLayout();
    const qreal width = textBox().width();
    const qreal before = layout.size(width).height();
    bool done = true;
    const qreal moved = layout.prepareView(width, m_shownTop, m_shownBottom, 2, -1, &done);
    // The shown range moves with the text, keeping it in the coordinates prepareView expects next
    // turn.
    m_shownTop += moved;
    m_shownBottom += moved;
    m_pendingShift += moved;
    if ((qAbs(m_pendingShift) >= 0.5 || layout.size(width).height() != before) && !m_shiftQueued) {
        m_shiftQueued = true;
        QTimer::singleShot(0, this, &WrapLabel::applyShift);
    }
    // One batch per event loop turn until the layout reports everything is done.
    if (!done && !m_aheadQueued) {
        m_aheadQueued = true;
        QTimer::singleShot(0, this, &WrapLabel::shapeAhead);
    }
}

void WrapLabel::applyShift() {
    m_shiftQueued = false;
    // The parent layout takes the new heightForWidth() from here.
    updateGeometry();
    // The scroll area whose viewport holds the label: its content takes the new height at once, and it
    // moves by as much as the text the user reads moved.
    QAbstractScrollArea *area = nullptr;
    // Walks up until a widget's parent is the viewport of a scroll area; area stays null when none
    // is found.
    for (QWidget *child = this; child->parentWidget(); child = child->parentWidget()) {
        QWidget *parent = child->parentWidget();
        area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
        if (area && area->viewport() == parent)
            break;
        area = nullptr;
    }
    // Only whole pixels scroll: a shift of 12.7 moves the bar 13 and leaves -0.3 pending.
    const int shift = qRound(m_pendingShift);
    m_pendingShift -= shift;
    if (area) {
        // Layouts from the label up to the viewport are activated and the area handles a layout
        // request before the bar moves, so its range already includes the new height and setValue
        // is not clamped to the old maximum.
        for (QWidget *inner = this; inner && inner != area->viewport(); inner = inner->parentWidget()) {
            if (inner->layout())
                inner->layout()->activate();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(area, &request);
        QScrollBar *bar = area->verticalScrollBar();
        if (shift != 0)
            bar->setValue(bar->value() + shift);
    } else {
        // Outside a scroll area nothing can follow, so the shift is dropped.
        m_pendingShift = 0; // nothing to follow: the text shows where it is laid out
    }
    update();
}

void WrapLabel::setViewTop(qreal top) {
    if (top == m_viewTop)
        return;
    m_viewTop = top;
    update();
}


void WrapLabel::setSelectable(bool selectable) {
    m_selectable = selectable;
    if (selectable) {
        setCursor(Qt::IBeamCursor);
        // Click focus lets the Copy and Select All keys reach the label; the other focus bits
        // stay.
        setFocusPolicy(Qt::FocusPolicy(focusPolicy() | Qt::ClickFocus));
    } else {
        unsetCursor();
        select(0, 0);
    }
}

QString WrapLabel::selectedText() const {
    // Either order works: anchor 10 and cursor 4 give mid(4, 6).
    return text().mid(qMin(m_anchor, m_cursor), qAbs(m_cursor - m_anchor));
}

void WrapLabel::select(int anchor, int cursor) {
    const int size = int(text().size());
    // Both ends are clamped into the text, so mid() in selectedText() stays within it.
    m_anchor = qBound(0, anchor, size);
    m_cursor = qBound(0, cursor, size);
    update();
}

int WrapLabel::positionAt(const QPointF &point) const {
    // The point becomes text coordinates as drawn, undoing the pending shift paintEvent
    // subtracted.
    return textLayout().positionAt(point - placed() + QPointF(0, m_pendingShift), textBox().width());
}

void WrapLabel::copySelection() const {
    if (m_anchor != m_cursor)
        QGuiApplication::clipboard()->setText(selectedText());
}

void WrapLabel::mousePressEvent(QMouseEvent *event) {
    if (!m_selectable || event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    const int at = positionAt(event->position());
    // A press collapses the selection at the point; moving with the button held moves only the
    // cursor.
    select(at, at);
}

void WrapLabel::mouseMoveEvent(QMouseEvent *event) {
    if (!m_selectable || !(event->buttons() & Qt::LeftButton))
        return QLabel::mouseMoveEvent(event);
    select(m_anchor, positionAt(event->position()));
}

void WrapLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    // The X11 habit: what is selected is also the selection clipboard's.
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only when something is selected and the platform has a selection clipboard.
    if (m_selectable && m_anchor != m_cursor && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void WrapLabel::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!m_selectable || event->button() != Qt::LeftButton)
        return QLabel::mouseDoubleClickEvent(event);
    // The word under the pointer.
    const QString shown = text();
    const int at = positionAt(event->position());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
    words.setPosition(at);
    // A position on a boundary starts the word; otherwise the word starts at the previous
    // boundary, and -1 is raised to 0 below.
    const qsizetype start = words.isAtBoundary() ? at : words.toPreviousBoundary();
    words.setPosition(at);
    const qsizetype end = words.toNextBoundary();
    // No next boundary (-1) ends the word at the text's end.
    select(int(qMax<qsizetype>(0, start)), int(end < 0 ? shown.size() : end));
}

void WrapLabel::keyPressEvent(QKeyEvent *event) {
    if (m_selectable && event->matches(QKeySequence::Copy)) {
        copySelection();
        return event->accept();
    }
    if (m_selectable && event->matches(QKeySequence::SelectAll)) {
        select(0, int(text().size()));
        return event->accept();
    }
    QLabel::keyPressEvent(event);
}

void WrapLabel::contextMenuEvent(QContextMenuEvent *event) {
    if (!m_selectable)
        return QLabel::contextMenuEvent(event);
    auto *menu = new QMenu(this);
    // The menu is parented to the label and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own text control context, so the toolkit's existing translations of these texts apply.
    QAction *copy = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this,
                                    [this] { copySelection(); });
    copy->setEnabled(m_anchor != m_cursor);
    menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this,
                    [this] { select(0, int(text().size())); });
    menu->popup(event->globalPos());
}

void WrapLabel::focusOutEvent(QFocusEvent *event) {
    QLabel::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        select(0, 0);
}
