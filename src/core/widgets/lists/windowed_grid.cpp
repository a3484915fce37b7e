/*
 * Lays out cards in a grid whose height follows its width. The grid either keeps every card given
 * to addCell, or, after setSource, makes through the maker only the entries near the scroll area's
 * viewport. For windowed cards, updateWindow does the work. It remeasures at a new width and finds
 * the near range from the view's top in list coordinates, where offset maps the capped widget
 * height onto the whole list. It then drops far cards, makes and places the missing ones, and
 * resizes or scrolls until nothing moves. Last, it tells each live card whether it is in sight.
 * Measured cells (ratio 0) keep per-entry heights in m_heights and cumulative tops in m_tops,
 * rebuilt lazily when m_topsDirty is set.
 */
#include "core/widgets/lists/windowed_grid.h"

#include "core/widgets/lists/in_sight.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {
// How far beyond the viewport cards are kept made, in viewport heights (at least one row).
constexpr double kMarginViews = 1.0;
// A list this short is made whole: it costs little, and nothing changes as it scrolls.
constexpr int kWholeList = 64;
// A card's height before it was ever made (measured cells), until one was.
constexpr int kFirstEstimate = 200;
// The tallest a widget may be; a taller list maps the grid's height onto its own.
constexpr int kHeightLimit = QWIDGETSIZE_MAX;
// How many cards without a Tab stop focus moving skips before it leaves the grid.
constexpr int kStopSearch = 64;

// The height a card asks for at a width.
int measure(QWidget *card, int width) {
    // A height-for-width card gives its height at this width, any other its size hint; either way
    // the result never falls below the minimum size hint's height.
    const int wanted = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
    return qMax(card->minimumSizeHint().height(), wanted);
}

// A Tab stop must accept Tab focus and be enabled and visible, so hidden or disabled widgets
// inside a card are passed over.
bool takesTab(const QWidget *widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
}
} // namespace

WindowedGrid::WindowedGrid(Shape shape, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape) {
    // At least one column keeps rowCount's division and the index / columns arithmetic in cellAt
    // from dividing by zero; a non-positive ratio then forces one column.
    m_shape.columns = qMax(1, m_shape.columns);
    if (m_shape.ratio <= 0)
        m_shape.columns = 1; // measured cells come one to a row
    // With height-for-width set, the scroll area and layouts ask heightForWidth for the list's
    // height instead of using a fixed hint.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Marked as not windowed until setSource gives a maker and marks it again with isWindowed().
    InSight::markList(this, false);
    // The parent is the viewport when the grid sits in a scroll area; its resizes reach
    // eventFilter, and event() re-runs this on ParentChange.
    watchParent();
}

WindowedGrid::~WindowedGrid() = default;

// With no maker, count() is the kept list's size, so updateGeometry lets the layout take the new
// height before placeKept lays every kept card out at the current width.
void WindowedGrid::addCell(QWidget *cell) {
    cell->setParent(this);
    m_kept.append(cell);
    cell->show();
    updateGeometry();
    placeKept();
}

void WindowedGrid::setSource(int count, Maker make) {
    // Every old card goes, since the entries behind its index may have changed; dropLive parks
    // focus on the grid and deletes the card later.
    for (Live &live : m_live)
        dropLive(live);
    m_live.clear();
    m_make = std::move(make);
    InSight::markList(this, isWindowed());
    // A negative count is taken as an empty list.
    m_count = qMax(0, count);
    // The entries may have moved: what was measured is an estimate now.
    m_heights = QList<int>(m_count, -1);
    m_topsDirty = true;
    updateGeometry();
    // Only the cards are remade; the scroll bar is not touched, so the view stays at the same
    // position in the list.
    updateWindow();
}

int WindowedGrid::count() const {
    return m_make ? m_count : int(m_kept.size());
}

// Kept mode: value() gives null for an index out of range. Windowed mode: only a card that exists
// now is found.
QWidget *WindowedGrid::cell(int index) const {
    if (!m_make)
        return m_kept.value(index);
    const Live *live = liveOf(index);
    return live ? live->card.data() : nullptr;
}

// Climbs from the widget to the ancestor whose parent is the grid, which is the card; a button in
// card 7's layout climbs to card 7 and gives 7. A widget outside the grid climbs to null and gives
// -1, and a direct child that is no live card also gives -1.
int WindowedGrid::indexOf(const QWidget *widget) const {
    for (; widget && widget != this; widget = widget->parentWidget()) {
        if (widget->parentWidget() != this)
            continue;
        if (!m_make)
            return int(m_kept.indexOf(const_cast<QWidget *>(widget)));
        for (const Live &live : m_live) {
            if (live.card == widget)
                return live.index;
        }
        return -1;
    }
    return -1;
}

int WindowedGrid::rowCount(int count) const {
    // Rounds the division up: 10 entries in 3 columns give (10 + 2) / 3 = 4 rows.
    return (count + m_shape.columns - 1) / m_shape.columns;
}

int WindowedGrid::estimate() const {
    // The mean height of the cards measured at m_measuredWidth, or kFirstEstimate before any was;
    // cards of 180 and 220 give 200.
    return m_knownCount > 0 ? int(m_knownSum / m_knownCount) : kFirstEstimate;
}

// Builds m_count + 1 prefix sums: each entry adds its known height, or the estimate when it is -1,
// plus rowGap. Heights 100, unknown (estimate 150) and 120 with a gap of 10 give tops 0, 110, 270
// and 400. The members are mutable so the const layout queries can rebuild them lazily.
void WindowedGrid::updateTops() const {
    if (!m_topsDirty)
        return;
    const int guess = estimate();
    m_tops.resize(m_count + 1);
    qint64 top = 0;
    for (int i = 0; i < m_count; ++i) {
        m_tops[i] = top;
        const int height = m_heights.value(i, -1);
        top += (height < 0 ? guess : height) + m_shape.rowGap;
    }
    m_tops[m_count] = top; // one gap past the last cell
    m_topsDirty = false;
}

// Measured cells span the whole width; their height is the distance to the next top less the gap,
// and an index out of range gives an empty Cell.
WindowedGrid::Cell WindowedGrid::cellAt(int index, int width) const {
    if (m_make && measured()) {
        updateTops();
        if (index < 0 || index >= m_count)
            return {};
        return {0, width, m_tops[index], int(m_tops[index + 1] - m_tops[index]) - m_shape.rowGap};
    }
    const int columns = m_shape.columns;
    // Width 620, 3 columns, gap 10: cellWidth is (620 - 20) / 3 = 200 and, with ratio 2, the
    // height is 100. Index 4 is row 1, column 1: x = 210, width = round(410) - 210 = 200, top =
    // 110.
    const double cellWidth = double(width - (columns - 1) * m_shape.columnGap) / columns;
    const double cellHeight = cellWidth / m_shape.ratio;
    const int row = index / columns;
    const int column = index % columns;
    // Both edges are rounded from the exact column edges and the width taken as their difference,
    // so fractional cell widths never make gaps drift along a row.
    const int x = qRound(column * (cellWidth + m_shape.columnGap));
    return {x, qRound((column + 1) * (cellWidth + m_shape.columnGap) - m_shape.columnGap) - x,
            qRound64(row * (cellHeight + m_shape.rowGap)), qRound(cellHeight)};
}

// The result is a qint64 because a long list may be taller than any widget; an empty list is 0
// high, without the bottom margin.
qint64 WindowedGrid::listHeight(int width) const {
    const int entries = count();
    if (entries == 0)
        return 0;
    if (m_make && measured()) {
        updateTops();
        return m_tops[m_count] - m_shape.rowGap + m_shape.bottom;
    }
    // The first cell of the last row stands for the whole row, since every cell in a row has the
    // same top and height.
    const Cell last = cellAt((rowCount(entries) - 1) * m_shape.columns, width);
    return last.top + last.height + m_shape.bottom;
}

int WindowedGrid::heightForWidth(int width) const {
    // Caps the widget's height at QWIDGETSIZE_MAX; offset() maps the rest of the list into that
    // range.
    return int(qMin<qint64>(listHeight(width), kHeightLimit));
}

QSize WindowedGrid::sizeHint() const {
    // The hint gives the height the list would have at a nominal width of 600.
    const int width = 600;
    return {width, heightForWidth(width)};
}

QRect WindowedGrid::placed(const Cell &cell, qint64 offset) const {
    // Turns a list-coordinate cell into grid coordinates by subtracting the offset.
    return QRect(cell.x, int(cell.top - offset), cell.width, cell.height);
}

// Only when the grid is the scroll area's widget, with the viewport as its parent; without one,
// fitHeight returns false and scrolling does nothing.
QScrollArea *WindowedGrid::scrollArea() const {
    QWidget *viewport = parentWidget();
    auto *area = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->widget() == this ? area : nullptr;
}

// The viewport's rectangle mapped into the grid and clipped to it; with no parent the whole grid
// counts as in view, and a hidden grid sees nothing.
QRect WindowedGrid::viewRect() const {
    if (!isVisible())
        return {};
    QWidget *viewport = parentWidget();
    if (!viewport)
        return rect();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
}

// Suppose the grid is 1000 high, the viewport 200 (range 800) and the list 9000. With the view's
// top at 400 in the grid, the offset is 400 * 8000 / 800 = 4000. Grid y 400 is then list y 4400,
// half-way through the list's own range of 0 to 8800, as 400 is half-way through 800.
qint64 WindowedGrid::offset() const {
    QScrollArea *area = scrollArea();
    if (!area)
        return 0;
    const qint64 list = listHeight(width());
    const int range = height() - area->viewport()->height();
    if (list <= height() || range <= 0)
        return 0;
    // The view's top runs from 0 to `range` in the grid and from 0 to list - viewport in the list.
    const int top = qBound(0, -mapTo(area->viewport(), QPoint(0, 0)).y(), range);
    return qRound64(double(top) * double(list - height()) / range);
}

// Reverses offset's mapping, turning a view top in the list into a scroll bar value scaled by
// range / (list - viewport); while the list fits, list and grid coordinates agree and top is used
// as is. Rounding up keeps a bottom edge being revealed from being cut by a pixel, and the result
// is clamped to the bar's range.
void WindowedGrid::scrollTo(qint64 top, bool roundUp) {
    QScrollArea *area = scrollArea();
    if (!area)
        return;
    QScrollBar *bar = area->verticalScrollBar();
    const int viewHeight = area->viewport()->height();
    const qint64 list = listHeight(width());
    const int range = height() - viewHeight;
    qint64 value = top;
    if (list > height() && range > 0) {
        const double exact = double(top) * range / double(list - viewHeight);
        value = qint64(roundUp ? std::ceil(exact) : std::floor(exact));
    }
    bar->setValue(int(std::clamp<qint64>(value, bar->minimum(), bar->maximum())));
}

// A part taller than the view centres its middle; one running past the bottom aligns its bottom
// with the view's; one above aligns its top; a part already inside does not scroll.
void WindowedGrid::reveal(qint64 top, int height) {
    QScrollArea *area = scrollArea();
    if (!area)
        return;
    const int viewHeight = area->viewport()->height();
    // The view's top in list coordinates.
    const qint64 viewTop = viewRect().top() + offset();
    if (height > viewHeight)
        scrollTo(top + height / 2 - viewHeight / 2, false);
    else if (top + height > viewTop + viewHeight)
        scrollTo(top + height - viewHeight, true);
    else if (top < viewTop)
        scrollTo(top, false);
}

void WindowedGrid::revealWidget(QWidget *widget) {
    // The widget's box in grid coordinates; adding the offset moves it into list coordinates for
    // reveal.
    const QRect box(widget->mapTo(this, QPoint(0, 0)), widget->size());
    reveal(box.top() + offset(), box.height());
}

// Moves the event filter from the old parent to the new one; the same parent twice does nothing,
// and QPointer clears m_watched if that parent is deleted.
void WindowedGrid::watchParent() {
    if (m_watched == parentWidget())
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = parentWidget();
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool WindowedGrid::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange)
        watchParent();
    return QWidget::event(event);
}

bool WindowedGrid::eventFilter(QObject *watched, QEvent *event) {
    // Up and Down on a card go to the card above or below, in the same column (a button would take them
    // for Backtab and Tab).
    if (event->type() == QEvent::KeyPress && watched != m_watched) {
        // The filter also sits on the cards' focusable widgets, installed by makeCard; a key that
        // moveByRow handles is swallowed there, and any other goes on to the widget.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
            moveByRow(qobject_cast<QWidget *>(watched), key->key()))
            return true;
    }
    // The viewport's height decides how many cards are near; its width reaches the grid as a resize.
    if (watched == m_watched && event->type() == QEvent::Resize)
        updateWindow();
    return QWidget::eventFilter(watched, event);
}

// A windowed grid recomputes its window; a kept grid only lays its cards out again at the new
// width.
void WindowedGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_make)
        updateWindow();
    else
        placeKept();
}

void WindowedGrid::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    updateWindow(); // scrolling moves the grid in its viewport
}

// Nothing is made while the grid is hidden, since viewRect is empty, so showing it makes the cards
// in view.
void WindowedGrid::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updateWindow();
}

// The cards stay made; each one is only told it is out of sight.
void WindowedGrid::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    for (Live &live : m_live)
        tellCard(live, false);
}

// Kept cards never use the offset. A card deleted elsewhere leaves a null slot that is skipped, so
// later indexes keep their places.
void WindowedGrid::placeKept() {
    for (int i = 0; i < m_kept.size(); ++i) {
        if (m_kept[i])
            m_kept[i]->setGeometry(placed(cellAt(i, width()), 0));
    }
}

// Binary search, which needs m_live sorted by index, as dropFar and makeNear keep it.
WindowedGrid::Live *WindowedGrid::liveOf(int index) {
    auto it = std::lower_bound(m_live.begin(), m_live.end(), index,
                               [](const Live &live, int wanted) { return live.index < wanted; });
    return it != m_live.end() && it->index == index ? &*it : nullptr;
}

const WindowedGrid::Live *WindowedGrid::liveOf(int index) const {
    return const_cast<WindowedGrid *>(this)->liveOf(index);
}

void WindowedGrid::tellCard(Live &live, bool inSight) {
    live.inSight = inSight;
    if (live.card)
        InSight::tell(live.card, inSight);
}

void WindowedGrid::dropLive(Live &live) {
    // A card already deleted needs nothing; its QPointer is null.
    QWidget *card = live.card;
    if (!card)
        return;
    tellCard(live, false);
    // The keyboard focus stays with the grid, not with the card that goes, so the view does not jump back.
    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == card || card->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
    card->hide();
    card->deleteLater(); // one of its buttons may be what is running now
}

// In index order, since m_live is.
QList<int> WindowedGrid::shownIndexes() const {
    QList<int> shown;
    for (const Live &live : m_live) {
        if (live.inSight)
            shown.append(live.index);
    }
    return shown;
}

void WindowedGrid::updateWindow() {
    // m_updating stops re-entry from the resizes, moves and scrolls that this loop causes itself.
    if (!m_make || m_updating)
        return;
    m_updating = true;
    // Each pass may resize or scroll the grid and so change the view; four passes bound the
    // settling while measured heights keep changing the layout.
    for (int pass = 0; pass < 4; ++pass) {
        const QRect view = viewRect();
        const int width = this->width();
        if (width <= 0 || view.isEmpty())
            break; // hidden: nothing is in sight
        remeasure(width);
        const qint64 viewTop = view.top() + offset();
        // The window reaches one view height above and below, at least 1 pixel: a 600-pixel view
        // at list top 1000 asks for entries between 400 and 2199.
        const int margin = qMax(int(view.height() * kMarginViews), 1);
        const Range near = nearRange(qMax<qint64>(0, viewTop - margin), viewTop + view.height() - 1 + margin,
                                     width);
        dropFar(near);
        const qint64 shift = makeNear(near, width, viewTop);
        placeLive(width);
        // A pass that neither resized nor scrolled ends the loop.
        if (!fitHeight(width, shift))
            break;
    }
    // Told only after the loop, so cards that were made and placed in a pass but moved away are
    // never briefly told they are in sight.
    tellSight();
    m_updating = false;
}

// Only live cards are measured again at the new width; the others fall back to the mean of those.
void WindowedGrid::remeasure(int width) {
    if (!measured() || width == m_measuredWidth)
        return;
    m_heights.fill(-1);
    m_measuredWidth = width;
    m_knownSum = 0;
    m_knownCount = 0;
    for (Live &live : m_live) {
        if (live.card) {
            const int height = measure(live.card, width);
            m_heights[live.index] = height;
            m_knownSum += height;
            ++m_knownCount;
        }
    }
    m_topsDirty = true;
}

WindowedGrid::Range WindowedGrid::nearRange(qint64 top, qint64 bottom, int width) const {
    if (m_count <= 0)
        return {};
    // Up to kWholeList entries are all made, whatever the view.
    if (m_count <= kWholeList)
        return {0, m_count - 1};
    if (measured()) {
        updateTops();
        const auto end = m_tops.begin() + m_count;
        // The last entry whose top is at or above top; with tops 0, 110 and 270, a top of 200
        // gives entry 1.
        const int first = qBound(0, int(std::upper_bound(m_tops.begin(), end, top) - m_tops.begin()) - 1,
                                 m_count - 1);
        const int last = int(std::upper_bound(m_tops.begin(), end, bottom) - m_tops.begin()) - 1;
        return {first, qBound(first, last, m_count - 1)};
    }
    // Rows are evenly spaced at one pitch. With a pitch of 110, top 400 and bottom 2199 in 3
    // columns, rows 3 to 19 are near, entries 9 to 59, clamped to the last entry.
    const double pitch = double(cellAt(0, width).height + m_shape.rowGap);
    const int rows = rowCount(m_count);
    const int firstRow = int(std::clamp<qint64>(qint64(double(top) / pitch), 0, rows - 1));
    const int lastRow = int(std::clamp<qint64>(qint64(double(bottom) / pitch), firstRow, rows - 1));
    return {firstRow * m_shape.columns, qMin(m_count - 1, lastRow * m_shape.columns + m_shape.columns - 1)};
}

// Keeps the survivors in order, so m_live stays sorted; a live entry whose card was deleted
// elsewhere is dropped as well.
void WindowedGrid::dropFar(const Range &near) {
    QList<Live> kept;
    for (Live &live : m_live) {
        if (live.index < near.first || live.index > near.last || !live.card)
            dropLive(live);
        else
            kept.append(live);
    }
    m_live = kept;
}

// A maker that returns null leaves the entry unmade. The filter goes on the card and on its
// focusable children as they exist now, so Up and Down in them reach moveByRow.
QWidget *WindowedGrid::makeCard(int index) {
    QWidget *card = m_make(index, this);
    if (!card)
        return nullptr;
    if (card->parentWidget() != this)
        card->setParent(this);
    if (card->focusPolicy() & Qt::TabFocus)
        card->installEventFilter(this);
    for (QWidget *child : card->findChildren<QWidget *>()) {
        if (child->focusPolicy() & Qt::TabFocus)
            child->installEventFilter(this);
    }
    return card;
}

// A merge: dropFar left only in-range cards, in order, so one pass over the range reuses them and
// makes the rest.
qint64 WindowedGrid::makeNear(const Range &near, int width, qint64 viewTop) {
    qint64 shift = 0;
    QList<Live> made;
    auto kept = m_live.begin();
    for (int i = near.first; i <= near.last; ++i) {
        if (kept != m_live.end() && kept->index == i) {
            made.append(*kept++);
            continue;
        }
        Live live;
        live.index = i;
        live.card = makeCard(i);
        // The entry is left out of m_live, which then has no card for that index.
        if (!live.card)
            continue;
        if (measured()) {
            // Polished first, so the style sheet's fonts and margins count in the measured height.
            live.card->ensurePolished();
            const int height = measure(live.card, width);
            // The cell before its height is stored, at the old known or estimated height.
            const Cell before = cellAt(i, width);
            // An entry counts in the mean only the first time it is measured at this width.
            if (m_heights[i] < 0) {
                m_knownSum += height;
                ++m_knownCount;
            }
            m_heights[i] = height;
            m_topsDirty = true;
            // A card above the view that was estimated at 200 and measures 260 pushes everything
            // below it down by 60, so the view must scroll 60 further to keep showing the same
            // content.
            if (before.top < viewTop)
                shift += height - before.height;
        }
        made.append(live);
    }
    m_live = made;
    return shift;
}

void WindowedGrid::placeLive(int width) {
    // One offset for all cards in the pass, taken after makeNear changed the heights.
    const qint64 shift = offset();
    for (Live &live : m_live) {
        live.card->setGeometry(placed(cellAt(live.index, width), shift));
        live.card->show();
    }
}

bool WindowedGrid::fitHeight(int width, qint64 shift) {
    QScrollArea *area = scrollArea();
    if (!area)
        return false;
    bool moved = false;
    // When the scroll area resizes its widget, the grid is at least the viewport's height.
    const int wanted = qMax(heightForWidth(width), area->widgetResizable() ? area->viewport()->height() : 0);
    if (wanted != height()) {
        resize(width, wanted);
        moved = true;
    }
    if (shift != 0) {
        // The current scroll position in list coordinates, plus the shift from cards measured
        // above the view.
        scrollTo(-mapTo(area->viewport(), QPoint(0, 0)).y() + offset() + shift, false);
        moved = true;
    }
    return moved;
}

void WindowedGrid::tellSight() {
    // What is in sight once the cards stand still.
    const QRect sight = viewRect();
    for (Live &live : m_live)
        tellCard(live, live.card && sight.intersects(live.card->geometry()));
}

// An index outside the list gives null without scrolling.
QWidget *WindowedGrid::showCell(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    if (QScrollArea *area = scrollArea()) {
        for (int round = 0; round < 2; ++round) { // measured cells may move once made
            const Cell box = cellAt(index, width());
            // A cell taller than the view is revealed for one view height from its top; halving
            // then doubling rounds an odd height down by one.
            const int half = qMin(box.height, area->viewport()->height()) / 2;
            reveal(box.top, 2 * half);
            updateWindow();
        }
    }
    return cell(index);
}

// Walks the focus chain from the card until it comes back round to it, keeping the Tab stops
// inside the card; 10000 steps bound the walk.
QList<QWidget *> WindowedGrid::tabStops(QWidget *card) const {
    QList<QWidget *> stops;
    if (!card)
        return stops;
    QWidget *widget = card;
    for (int steps = 0; steps < 10000; ++steps) {
        if ((widget == card || card->isAncestorOf(widget)) && takesTab(widget))
            stops.append(widget);
        widget = widget->nextInFocusChain();
        if (!widget || widget == card)
            break;
    }
    return stops;
}

// Takes the card's first stop going forward and its last going back; it is false when the card
// could not be made or has no stop.
bool WindowedGrid::focusCell(int index, bool first, Qt::FocusReason reason) {
    QWidget *card = showCell(index);
    const QList<QWidget *> stops = tabStops(card);
    if (stops.isEmpty())
        return false;
    QWidget *target = first ? stops.first() : stops.last();
    target->setFocus(reason);
    revealWidget(target);
    return true;
}

// Walks the focus chain away from the grid, past its own descendants, widgets that take no Tab and
// those in other windows; it is false when the chain comes back to the grid.
bool WindowedGrid::leaveGrid(bool next) {
    QWidget *widget = this;
    for (int steps = 0; steps < 10000; ++steps) {
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (!widget || widget == this)
            return false;
        if (isAncestorOf(widget) || !takesTab(widget) || widget->window() != window())
            continue;
        widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool WindowedGrid::focusNextPrevChild(bool next) {
    // Kept cards are ordinary children, so Qt's own focus chain serves.
    if (!m_make)
        return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QWidget *current = QApplication::focusWidget();
    if (current == this) {
        // The focus was parked here when its card went: it goes on from the cards in sight.
        const QList<int> shown = shownIndexes();
        if (!shown.isEmpty() && focusCell(next ? shown.first() : shown.last(), next, reason))
            return true;
        return leaveGrid(next);
    }
    // Focus outside any card is left to Qt.
    const int index = indexOf(current);
    if (index < 0)
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget *> stops = tabStops(cell(index));
    const int at = int(stops.indexOf(current));
    const int to = at + (next ? 1 : -1);
    // The next stop inside the same card comes first.
    if (at >= 0 && to >= 0 && to < stops.size()) {
        stops[to]->setFocus(reason);
        revealWidget(stops[to]);
        return true;
    }
    const int step = next ? 1 : -1;
    // Then up to kStopSearch cards onward, each made and scrolled to in turn, until one has a
    // stop.
    for (int i = index + step, tries = 0; i >= 0 && i < m_count && tries < kStopSearch; i += step, ++tries) {
        if (focusCell(i, next, reason))
            return true;
    }
    return leaveGrid(next);
}

bool WindowedGrid::moveByRow(QWidget *from, int key) {
    const int index = indexOf(from);
    // One row down or up in the same column: 3 columns from index 7 go to 10 or 4.
    int target = index + (key == Qt::Key_Down ? m_shape.columns : -m_shape.columns);
    if (from == this) { // the focus parked here goes back to the cards in sight
        const QList<int> shown = shownIndexes();
        target = shown.isEmpty() ? -1 : shown.first();
    } else if (index < 0) {
        return false;
    }
    // At the first or last row the key is still taken, and the focus stays where it is.
    if (target >= 0 && target < m_count)
        focusCell(target, true, Qt::OtherFocusReason);
    return true;
}

void WindowedGrid::keyPressEvent(QKeyEvent *event) {
    // Also serves focus parked on the grid itself, which no card's filter sees.
    const int key = event->key();
    if (m_make && event->modifiers() == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down) &&
        moveByRow(QApplication::focusWidget(), key)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
