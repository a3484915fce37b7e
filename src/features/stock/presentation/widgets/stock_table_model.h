#pragma once

#include "features/product/data/models/product_model.h"

#include <QAbstractListModel>
#include <QList>

// The warehouse table's rows: the shown products, or ten placeholder rows while a load runs.
class StockTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPlaceholderRows = 10;
    enum Role { PlaceholderRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setProducts(QList<Product> products);
    const QList<Product> &products() const { return m_products; }
    // The product of a row; null for a placeholder row or a row out of range.
    const Product *productAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<Product> m_products;
    bool m_loading = false;
};
