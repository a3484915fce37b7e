#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class NetworkImageView;
class QScrollArea;

// A grid of cards in a fixed number of columns, with gaps between rows and columns and a margin below the
// last row. Each cell is `ratio` times as wide as it is high, or, with a ratio of 0 (one column only), as
// high as its card asks for at the grid's width. Its height follows its width, so it scrolls inside the
// QScrollArea it is the widget of.
//
// The grid holds its cards in one of two ways. Cards added with addCell are all kept (a few photos).
// Cards given by setSource are made from a count and a maker: only those in and near the scroll area's
// viewport exist (a short list is made whole), made as they come near it and deleted once they are far
// from it, so a long list costs what is on screen. The pictures (NetworkImageView) inside such cards are told
// when their card is in sight: they are asked for then, and a card that leaves before its picture arrives
// drops its request. Tab, Backtab and the arrow keys move the keyboard focus from card to card in list order,
// making and scrolling to the next card as they go.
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
    // The geometry an entry's cell has at a width (measured cells: at the grid's width).
    QRect cellRect(int index, int width) const;
    // The entries whose cards are in sight now.
    QList<int> shownIndexes() const;

    // The grid of windowed cards that holds a widget, or null: pictures inside one wait to be in sight.
    static WindowedGrid *holding(const QWidget *widget);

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
        QList<QPointer<NetworkImageView>> pictures;
        bool inSight = false;
    };

    bool measured() const { return m_shape.ratio <= 0; }
    int rowCount(int count) const;
    // Measured cells: the top of each entry and the total height, from the known and estimated heights.
    void updateTops() const;
    int estimate() const;
    // The part of the grid the viewport shows, in the grid's coordinates (empty when hidden).
    QRect viewRect() const;
    QScrollArea *scrollArea() const;
    // Makes, places and drops the windowed cards for the view, and tells their pictures what is in sight.
    void updateWindow();
    void placeKept();
    void tellPictures(Live &live, bool inSight);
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
    int m_knownSum = 0;
    int m_knownCount = 0;
    mutable QList<int> m_tops;
    mutable bool m_topsDirty = true;
    bool m_updating = false;
    QPointer<QWidget> m_watched;
};
