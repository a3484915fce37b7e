#pragma once

#include "features/product/data/models/product_model.h"
#include "features/product/data/product_service.h"
#include "features/stock/presentation/pages/stock_filter.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class CustomRefreshButton;
class DateChip;
class ExportButton;
class QLabel;
class QLineEdit;
class QStackedWidget;
class StockStatusButton;
class StockTableModel;
class StockTableView;

// The warehouse page: the seller's own products as a table, narrowed by status, a search in the names
// and a range of creation days; from it the seller reloads, edits and deletes products and exports the
// rows shown. It keeps its own product client and its own lists.
class StockScreen : public QWidget {
    Q_OBJECT
public:
    // The least width of the search field: room for about eight characters beside its icon, and no
    // less than 120. The chrome is its padding and the icon's room.
    static constexpr int kSearchLeastWidth = 120;
    static constexpr int kSearchChromeWidth = 16 + 34;

    explicit StockScreen(QWidget *parent = nullptr);
    ~StockScreen() override;

    // The lists and filters as they stand, for the page's own parts and tests.
    const QList<Product> &allProducts() const { return _allProducts; }
    const QList<Product> &filteredProducts() const { return _filteredProducts; }
    bool isLoading() const { return _isLoading; }
    const StockFilters &filters() const { return m_filters; }

    // The operations the controls run.
    QCoro::Task<bool> _loadProducts();
    QCoro::Task<> _handleRefresh();
    void setStatus(const QString &value);
    void setSearch(const QString &text);
    QCoro::Task<> _pickDateRange();
    void clearDates();
    QCoro::Task<> editRow(int row);
    QCoro::Task<> deleteRow(int row);
    void exportExcel();
    void exportPdf();

    StockTableView *table() const { return m_table; }
    StockTableModel *tableModel() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    StockStatusButton *statusButton() const { return m_status; }
    DateChip *dateChip() const { return m_dateChip; }
    CustomRefreshButton *refreshButton() const { return m_refresh; }
    QWidget *tablePanel() const { return m_panel; }
    // Whether the empty state shows in place of the rows.
    bool showsEmptyState() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTopHeader();
    QWidget *buildFilterBar();
    QWidget *buildTable();
    void _filterProducts();
    void showRows();
    void fitPanel();
    QCoro::Task<> _deleteItem(qint64 productId);

    ProductService _productService;
    QList<Product> _allProducts;
    QList<Product> _filteredProducts;
    bool _isLoading = true;
    StockFilters m_filters;
    StockFilterIndex m_index;
    int m_loadGeneration = 0;

    CustomRefreshButton *m_refresh = nullptr;
    StockStatusButton *m_status = nullptr;
    DateChip *m_dateChip = nullptr;
    ExportButton *m_excel = nullptr;
    ExportButton *m_pdf = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_panel = nullptr;
    QStackedWidget *m_body = nullptr;
    StockTableModel *m_model = nullptr;
    StockTableView *m_table = nullptr;
    QPointer<QWidget> m_watchedWindow;
};
