#pragma once

#include "core/widgets/lists/table_header_row.h"

#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QTimer>
#include <QVariantList>
#include <QWidget>

class QVariantAnimation;
class StockRowControls;
class StockRowDelegate;
class StockTableModel;

// The warehouse table's header row: seven labels, each on the header fill in a thin white frame, with
// the columns' flex weights, over the same columns as the rows.
class StockTableHeader : public TableHeaderRow {
    Q_OBJECT
public:
    explicit StockTableHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QStringList labels() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The table's body: one painted row per shown product, all of one height, with no widget per row, so
// long lists scroll smoothly. Keeps the shimmer of the placeholder rows moving while they show. A row
// under the pointer fades to its hover fill over 200 ms and back. Return on a row opens its edit page
// and Delete asks to delete it, as the row's icons do; the current row's icons are also real buttons
// (StockRowControls), reached with Tab.
class StockTableView : public QListView {
    Q_OBJECT
    Q_PROPERTY(QVariantList columnEdges READ columnEdges)
public:
    // The rows' column edges, in the view's coordinates.
    QVariantList columnEdges() const;
    StockTableView(StockTableModel *model, QWidget *parent = nullptr);

    StockRowDelegate *rowDelegate() const { return m_delegate; }
    StockRowControls *rowControls() const { return m_controls; }
    // The rectangle of a row in the viewport, for tests and for the icons' hit areas.
    QRect rowRect(int row) const;
    // How far a row has faded to its hover fill, 0 to 1.
    qreal hoverLevel(int row) const;
    static constexpr int kHoverFadeMs = 200;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    struct Fade {
        qreal from = 0;
        qreal to = 0;
        QElapsedTimer clock;
    };
    void updateShimmer();
    void setHoveredRow(int row);
    qreal levelOf(const Fade &fade) const;
    void stepFades();

    StockTableModel *m_model;
    StockRowDelegate *m_delegate;
    QVariantAnimation *m_shimmer;
    StockRowControls *m_controls;
    int m_hoveredRow = -1;
    QHash<int, Fade> m_fades; // rows fading in or out
    QTimer m_fadeTick;
};
