#pragma once

#include <QListView>
#include <QWidget>

class QVariantAnimation;
class StockRowDelegate;
class StockTableModel;

// The warehouse table's header row: seven labels, each on the header fill in a thin white frame, with
// the columns' flex weights.
class StockTableHeader : public QWidget {
    Q_OBJECT
public:
    explicit StockTableHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QStringList labels() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The table's body: one painted row per shown product, all of one height, with no widget per row, so
// long lists scroll smoothly. Keeps the shimmer of the placeholder rows moving while they show. Return
// on a row opens its edit page and Delete asks to delete it, as the row's icons do.
class StockTableView : public QListView {
    Q_OBJECT
public:
    StockTableView(StockTableModel *model, QWidget *parent = nullptr);

    StockRowDelegate *rowDelegate() const { return m_delegate; }
    // The rectangle of a row in the viewport, for tests and for the icons' hit areas.
    QRect rowRect(int row) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateShimmer();

    StockTableModel *m_model;
    StockRowDelegate *m_delegate;
    QVariantAnimation *m_shimmer;
};
