#include "features/stock/presentation/widgets/stock_table_model.h"

#include "features/stock/presentation/widgets/stock_row_delegate.h"
#include "i18n/translations.h"

void StockTableModel::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    beginResetModel();
    m_loading = loading;
    endResetModel();
}

void StockTableModel::setProducts(QList<Product> products) {
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
}

const Product *StockTableModel::productAt(int row) const {
    if (m_loading || row < 0 || row >= m_products.size())
        return nullptr;
    return &m_products.at(row);
}

int StockTableModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    return m_loading ? kPlaceholderRows : int(m_products.size());
}

QVariant StockTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    if (role == PlaceholderRole)
        return m_loading;
    const Product *product = productAt(index.row());
    if (!product) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return t().core.loading;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // What a screen reader says for the row: its cells in the order of the columns.
        const StockRowTexts cells = StockRowTexts::of(index.row(), *product);
        return QStringList{cells.number, cells.name, cells.statusLabel,
                           cells.price,  cells.date, cells.quantity}
            .join(QStringLiteral(", "));
    }
    return {};
}

Qt::ItemFlags StockTableModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
