#pragma once

#include "features/product/data/models/product_model.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QStyledItemDelegate>
#include <functional>

// The texts of one warehouse row as the table shows them.
struct StockRowTexts {
    QString number; // position + 1
    QString name;
    QString statusLabel;
    QColor statusFill;
    QColor statusText;
    QString price; // the price text and " UZS"
    QString date;  // "-" without a creation time, else its first ten characters
    QString quantity;

    static StockRowTexts of(int row, const Product &product);
};

// The table's geometry, shared by the header row, the product rows and the placeholder rows.
namespace StockTableLayout {
constexpr int kRowHeight = 50;
constexpr int kRowGap = 8;
constexpr int kHeaderHeight = 50;
const QList<int> &columnWeights(); // 1, 3, 3, 3, 3, 2, 1
enum Column { number, name, status, price, date, manage, quantity };
QList<QRectF> cells(const QRectF &row);
// The two halves of the manage cell.
QRectF editArea(const QRectF &row);
QRectF deleteArea(const QRectF &row);
} // namespace StockTableLayout

// Paints the warehouse rows: framed cells on glass, the status badge filling its cell, the edit and
// delete icons; a placeholder row is seven empty cells under a sweeping shimmer. A release on an icon
// asks for its action; hovering an icon shows its tooltip.
class StockRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the shimmer stands, 0 to 1.
    void setShimmerPhase(qreal phase) { m_shimmer = phase; }
    // How far a row has faded to its hover fill, 0 to 1, as the view that holds the fades tells it.
    // Without it a row is hovered while the pointer is over it.
    void setHoverLevel(std::function<qreal(int row)> level) { m_hoverLevel = std::move(level); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void editRequested(int row);
    void deleteRequested(int row);

private:
    static constexpr int kShadowSpread = 6;
    void paintPlaceholder(QPainter *painter, const QRectF &row) const;
    void paintShadow(QPainter *painter, const QRectF &body) const;
    qreal m_shimmer = 0;
    std::function<qreal(int row)> m_hoverLevel;
    mutable QImage m_shadow; // the rows' soft shadow, made once per row size
    mutable QSize m_shadowSize;
};
