#include "core/widgets/value_label.h"

#include "core/utils/plain_text.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace {

// The text as one paragraph whose line breaks QTextLayout keeps.
QString layoutText(QString text) {
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// The least width of a wrapping label: a few characters, whatever the text.
constexpr int kLeastChars = 4;

} // namespace

WrapLabel::WrapLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapLabel::extraWidth() const {
    return width() - contentsRect().width() + 2 * margin() + (indent() > 0 ? indent() : 0);
}

int WrapLabel::extraHeight() const {
    return height() - contentsRect().height() + 2 * margin();
}

qreal WrapLabel::layOut(QTextLayout &layout, qreal width, bool *cut) const {
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setText(layoutText(text()));
    layout.setFont(font());
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = 0;
    layout.beginLayout();
    int lines = 0;
    bool left = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax<qreal>(1, width));
        if (height > 0)
            height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (m_maxLines > 0 && ++lines == m_maxLines) {
            left = line.textStart() + line.textLength() < layout.text().size();
            break;
        }
    }
    layout.endLayout();
    if (cut)
        *cut = left;
    return height;
}

int WrapLabel::heightForWidth(int width) const {
    QTextLayout layout;
    const qreal textHeight = layOut(layout, width - extraWidth());
    const int lineHeight = fontMetrics().height();
    return qMax(lineHeight, int(std::ceil(textHeight))) + extraHeight();
}

QSize WrapLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int oneLine = 0;
    for (const QString &part : text().split(u'\n'))
        oneLine = qMax(oneLine, metrics.horizontalAdvance(part));
    const int width = qMin(oneLine + 1, metrics.averageCharWidth() * m_preferredChars) + extraWidth();
    return {width, heightForWidth(width)};
}

QSize WrapLabel::minimumSizeHint() const {
    const int width = fontMetrics().averageCharWidth() * kLeastChars + extraWidth();
    return {qMin(width, sizeHint().width()), fontMetrics().height() + extraHeight()};
}

void WrapLabel::setPreferredChars(int chars) {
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
    QTextLayout layout;
    bool cut = false;
    layOut(layout, width() - extraWidth(), &cut);
    return cut;
}

void WrapLabel::updateTip() {
    if (m_maxLines > 0)
        setToolTip(isElided() ? plainTextTip(text()) : QString());
}

void WrapLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    updateTip();
}

int WrapLabel::lineCount() const {
    QTextLayout layout;
    layOut(layout, width() - extraWidth());
    return layout.lineCount();
}

QPointF WrapLabel::placed(QTextLayout &layout, bool *cut) const {
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (indent() > 0) {
        const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment());
        if (horizontal & Qt::AlignLeft)
            box.setLeft(box.left() + indent());
        else if (horizontal & Qt::AlignRight)
            box.setRight(box.right() - indent());
    }
    const qreal textHeight = layOut(layout, box.width(), cut);
    qreal top = box.top();
    if (alignment() & Qt::AlignVCenter)
        top += (box.height() - textHeight) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += box.height() - textHeight;
    return {qreal(box.left()), top};
}

void WrapLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    drawFrame(&painter);
    QTextLayout layout;
    bool cut = false;
    const QPointF origin = placed(layout, &cut);
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.setClipRect(contentsRect());
    if (!cut) {
        QList<QTextLayout::FormatRange> selections;
        if (m_anchor != m_cursor) {
            QTextLayout::FormatRange selection;
            selection.start = qMin(m_anchor, m_cursor);
            selection.length = qAbs(m_cursor - m_anchor);
            selection.format.setBackground(palette().brush(QPalette::Highlight));
            selection.format.setForeground(palette().brush(QPalette::HighlightedText));
            selections.append(selection);
        }
        layout.draw(&painter, origin, selections);
        return;
    }
    // All lines but the last as laid out; the last one takes the rest of the text, cut to fit.
    const int last = layout.lineCount() - 1;
    for (int i = 0; i < last; ++i)
        layout.lineAt(i).draw(&painter, origin);
    const QTextLine line = layout.lineAt(last);
    QString rest = layout.text().mid(line.textStart());
    rest.replace(QChar::LineSeparator, u' ');
    const QString shown = fontMetrics().elidedText(rest, Qt::ElideRight, box.width());
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
    painter.drawText(QRectF(box.left(), origin.y() + line.y(), box.width(), line.height()),
                     flags | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void WrapLabel::setSelectable(bool selectable) {
    m_selectable = selectable;
    if (selectable) {
        setCursor(Qt::IBeamCursor);
        setFocusPolicy(Qt::FocusPolicy(focusPolicy() | Qt::ClickFocus));
    } else {
        unsetCursor();
        select(0, 0);
    }
}

QString WrapLabel::selectedText() const {
    return text().mid(qMin(m_anchor, m_cursor), qAbs(m_cursor - m_anchor));
}

void WrapLabel::select(int anchor, int cursor) {
    const int size = int(text().size());
    m_anchor = qBound(0, anchor, size);
    m_cursor = qBound(0, cursor, size);
    update();
}

int WrapLabel::positionAt(const QPointF &point) const {
    QTextLayout layout;
    const QPointF origin = placed(layout);
    if (layout.lineCount() == 0)
        return 0;
    const qreal y = point.y() - origin.y();
    QTextLine line = layout.lineAt(layout.lineCount() - 1);
    for (int i = 0; i < layout.lineCount(); ++i) {
        if (y < layout.lineAt(i).y() + layout.lineAt(i).height()) {
            line = layout.lineAt(i);
            break;
        }
    }
    return line.xToCursor(point.x() - origin.x());
}

void WrapLabel::copySelection() const {
    if (m_anchor != m_cursor)
        QGuiApplication::clipboard()->setText(selectedText());
}

void WrapLabel::mousePressEvent(QMouseEvent *event) {
    if (!m_selectable || event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    const int at = positionAt(event->position());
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
    const qsizetype start = words.isAtBoundary() ? at : words.toPreviousBoundary();
    words.setPosition(at);
    const qsizetype end = words.toNextBoundary();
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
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

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_full(text) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updateElided();
}

void ElidedLabel::setFullText(const QString &text) {
    m_full = text;
    updateElided();
}

void ElidedLabel::setCaption(const QString &caption) {
    m_caption = caption;
    updateElided();
}

QSize ElidedLabel::sizeHint() const {
    const int extra = width() - contentsRect().width() + 2 * margin();
    return {fontMetrics().horizontalAdvance(m_full) + 1 + extra, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    updateElided();
}

void ElidedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateElided();
}

void ElidedLabel::updateElided() {
    const int room = contentsRect().width() - 2 * margin();
    const int available = width() > 0 ? room : 100000;
    // One line: a line break of the value shows as a blank.
    QString line = m_full;
    line.replace(u'\n', u' ');
    setText(fontMetrics().elidedText(line, Qt::ElideRight, available));
    m_elided = text() != line;
    setToolTip(m_elided ? plainTextTip(m_full) : QString());
    setAccessibleName(m_caption.isEmpty() ? m_full : m_caption + QStringLiteral(": ") + m_full);
}
