#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

// A grid of cards in a fixed number of columns, with gaps between rows and columns and a margin below the
// last row. Each cell is `ratio` times as wide as it is high, or, with a ratio of 0 (one column only), as
// high as its card asks for at the grid's width. Its height follows its width, so it scrolls inside the
// QScrollArea it is the widget of.
//
// The grid holds its cards in one of two ways. Cards added with addCell are all kept (a few photos).
// Cards given by setSource are made from a count and a maker: only those in and near the scroll area's
// viewport exist (a short list is made whole), made as they come near it and deleted once they are far
// from it, so a long list costs what is on screen. The widgets inside such cards that watch for sight
// (InSight: a picture asks for its file then) are told when their card comes into sight and leaves it.
// Tab, Backtab and the arrow keys move the keyboard focus from card to card in list order, making and
// scrolling to the next card as they go.
//
// A list taller than a widget may be (QWIDGETSIZE_MAX) keeps that height, and its scroll range stands for
// the whole list: the view shows the part of the list at the same fraction of its height, so scrolling,
// showCell and the keyboard reach every entry, the last one too.
class WindowedGrid : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        int columns = 1;
        int columnGap = 0;
        int rowGap = 0;
        double ratio = 0; // width / height of a cell; 0: as high as the card asks for (one column)
        int bottom = 0;   // below the last row
    };
    // Makes the card of the list's entry `index`, a child of `parent`.
    using Maker = std::function<QWidget *(int index, QWidget *parent)>;

    explicit WindowedGrid(Shape shape, QWidget *parent = nullptr);
    ~WindowedGrid() override;

    // Adds a card that the grid keeps; the grid owns it.
    void addCell(QWidget *cell);
    // Shows `count` entries made by `make`; the cards shown before go (a list that changed is made again
    // near the view, which stays where it was).
    void setSource(int count, Maker make);
    bool isWindowed() const { return bool(m_make); }

    int count() const;
    // The card of an entry when it exists now (in or near the view), else null.
    QWidget *cell(int index) const;
    // The entry a card (or a widget inside one) shows, or -1.
    int indexOf(const QWidget *widget) const;
    // Scrolls the entry into view and gives its card.
    QWidget *showCell(int index);
    // The entries whose cards are in sight now.
    QList<int> shownIndexes() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {m_shape.columns * 40, 0}; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Live {
        int index = -1;
        QPointer<QWidget> card;
        bool inSight = false;
    };
    // Where a cell is in the whole list (whose height may pass what a widget can have).
    struct Cell {
        int x = 0;
        int width = 0;
        qint64 top = 0;
        int height = 0;
    };
    // The entries whose cards are made: first to last (last < first: none).
    struct Range {
        int first = 0;
        int last = -1;
    };

    bool measured() const { return m_shape.ratio <= 0; }
    int rowCount(int count) const;
    // Measured cells: the top of each entry and the total height, from the known and estimated heights.
    void updateTops() const;
    int estimate() const;
    // The cell of an entry at a width (measured cells: at the grid's width), and the whole list's height.
    Cell cellAt(int index, int width) const;
    qint64 listHeight(int width) const;
    // How far the list lies above the grid's own top at the place the view shows: 0 unless the list is
    // taller than the grid may be. A point at y in the grid is at y + offset in the list.
    qint64 offset() const;
    QRect placed(const Cell &cell, qint64 offset) const;
    // The part of the grid the viewport shows, in the grid's coordinates (empty when hidden).
    QRect viewRect() const;
    QScrollArea *scrollArea() const;
    // Scrolls so that `height` pixels from `top` (in the list) are in view, with as little movement as
    // can be (a part taller than the view: its middle).
    void reveal(qint64 top, int height);
    void revealWidget(QWidget *widget);
    // Scrolls the view's top to `top` in the list (rounded up or down to what the scroll bar can give).
    void scrollTo(qint64 top, bool roundUp);

    // Makes, places and drops the windowed cards for the view, and tells them what is in sight, in the
    // steps below, until the grid's height and place stand still.
    void updateWindow();
    // Measured cells: heights measured at another width are estimates again, but for the cards made.
    void remeasure(int width);
    // The entries in and near the part of the list from `top` to `bottom`.
    Range nearRange(qint64 top, qint64 bottom, int width) const;
    void dropFar(const Range &near);
    // Makes the missing cards of `near`; gives how much the measured ones above `viewTop` moved it.
    qint64 makeNear(const Range &near, int width, qint64 viewTop);
    QWidget *makeCard(int index);
    void placeLive(int width);
    // The grid's height follows the measured cards and the view keeps its place; whether it moved.
    bool fitHeight(int width, qint64 shift);
    void tellSight();
    void placeKept();
    void tellCard(Live &live, bool inSight);
    void dropLive(Live &live);
    Live *liveOf(int index);
    const Live *liveOf(int index) const;
    // The widgets of a card that Tab stops at, in focus order.
    QList<QWidget *> tabStops(QWidget *card) const;
    bool focusCell(int index, bool first, Qt::FocusReason reason);
    bool leaveGrid(bool next);
    // Up or Down from a widget of a card (or from the grid): the focus goes a row up or down.
    bool moveByRow(QWidget *from, int key);
    void watchParent();

    Shape m_shape;
    // Kept cards.
    QList<QPointer<QWidget>> m_kept;
    // Windowed cards.
    Maker m_make;
    int m_count = 0;
    QList<Live> m_live;   // in index order
    QList<int> m_heights; // measured cells: each card's height at m_measuredWidth, or -1 before it was made
    int m_measuredWidth = -1;
    qint64 m_knownSum = 0;
    int m_knownCount = 0;
    mutable QList<qint64> m_tops;
    mutable bool m_topsDirty = true;
    bool m_updating = false;
    QPointer<QWidget> m_watched;
};
