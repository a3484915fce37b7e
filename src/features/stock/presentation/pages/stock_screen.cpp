/*
 * Builds the warehouse page: a title with a refresh button, a filter bar (status, date range,
 * Excel and PDF export, search), and a table panel that switches between the product table and an
 * empty message. Loaded products go into _allProducts and the filter index. Every filter change
 * stores its value in m_filters and calls _filterProducts, which recomputes _filteredProducts and
 * hands them to the table through showRows. Loads, row actions and exports run as detached
 * coroutines that recheck a QPointer after each await, and a generation counter lets only the
 * latest load apply its result.
 */
#include "features/stock/presentation/pages/stock_screen.h"

#include "core/services/api_service.h"
#include "core/services/excel_service.h"
#include "core/services/pdf_service.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "features/stock/presentation/pages/stock_edit_flow.h"
#include "features/stock/presentation/widgets/date_range_picker.h"
#include "features/stock/presentation/widgets/stock_filter_bar.h"
#include "features/stock/presentation/widgets/stock_row_delegate.h"
#include "features/stock/presentation/widgets/stock_table_model.h"
#include "features/stock/presentation/widgets/stock_table_view.h"
#include "i18n/translations.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

StockScreen::StockScreen(QWidget *parent)
    : QWidget(parent)
    , _productService(ApiService::instance()) {
    setObjectName(QStringLiteral("stockScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The page scrolls as a whole when the content area is shorter than it.
    auto *scroll = transparentScroll(QStringLiteral("stockScroll"), this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("stockContent"));
    content->setStyleSheet(QStringLiteral("QWidget#stockContent { background: transparent; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopHeader());
    column->addSpacing(20);
    column->addWidget(buildFilterBar());
    column->addSpacing(20);
    column->addWidget(buildTable());
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    m_model->setLoading(true);
    showRows();
    // The load runs detached, so the constructor returns at once and the rows arrive when the
    // service answers.
    startDetached(_loadProducts(), QStringLiteral("Warehouse load"));
}

StockScreen::~StockScreen() = default;

QWidget *StockScreen::buildTopHeader() {
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(t().stock.warehouse, header);
    title->setObjectName(QStringLiteral("stockTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("textStyle", QStringLiteral("largePageTitle"));
    row->addWidget(title, 1);
    // The callback captures a guarded pointer rather than this, so a press after the screen is
    // gone does nothing.
    QPointer<StockScreen> self(this);
    m_refresh = new CustomRefreshButton(
        [self]() -> QCoro::Task<> {
            if (self)
                co_await self->_handleRefresh();
        },
        header);
    row->addWidget(m_refresh);
    return header;
}

QWidget *StockScreen::buildFilterBar() {
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("stockFilterBar"));
    bar->setProperty("panel", QStringLiteral("glass"));
    auto *controls = new QWidget(bar);
    controls->setObjectName(QStringLiteral("stockFilterControls"));
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_status = new StockStatusButton(bar);
    connect(m_status, &StockStatusButton::chosen, this, &StockScreen::setStatus);
    row->addWidget(m_status);
    row->addSpacing(15);

    m_dateChip = new DateChip(bar);
    connect(m_dateChip, &QPushButton::clicked, this,
            [this] { startDetached(_pickDateRange(), QStringLiteral("Date range")); });
    connect(m_dateChip, &DateChip::cleared, this, &StockScreen::clearDates);
    row->addWidget(m_dateChip);
    row->addSpacing(15);

    QColor green80(0x00, 0xC8, 0x53);
    green80.setAlphaF(0.8f);
    m_excel = new ExportButton(QStringLiteral("Excel"), QStringLiteral("download"), QColor(0x00, 0xC8, 0x53),
                               green80, t().stock.downloadExcel, bar);
    m_excel->setObjectName(QStringLiteral("stockExcelButton"));
    connect(m_excel, &QPushButton::clicked, this, &StockScreen::exportExcel);
    row->addWidget(m_excel);
    row->addSpacing(10);
    QColor orange80(0xFF, 0x3D, 0x00);
    orange80.setAlphaF(0.8f);
    m_pdf = new ExportButton(QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"),
                             QColor(0xFF, 0x3D, 0x00), orange80, t().stock.downloadPdf, bar);
    m_pdf->setObjectName(QStringLiteral("stockPdfButton"));
    connect(m_pdf, &QPushButton::clicked, this, &StockScreen::exportPdf);
    row->addWidget(m_pdf);
    row->addStretch(1);

    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("stockSearch"));
    m_search->setFixedHeight(40);
    // The search takes the rest of the row, never less than room for about eight characters; when the
    // row cannot give it that, it has a line of its own under the controls (StockFilterLayout).
    m_search->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_search->setPlaceholderText(t().core.searchPlaceholder);
    m_search->setAccessibleName(t().core.search);
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), 18, AppColors::whiteAt(0.6)),
                        QLineEdit::TrailingPosition);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit#stockSearch { border: none; background: transparent; color: white;"
                       " padding: 0 8px; font-size: 13pt; }"));
    connect(m_search, &QLineEdit::textChanged, this, &StockScreen::setSearch);
    m_search->ensurePolished(); // the style sheet's font
    // For example, an average character width of 8 gives 64 plus kSearchChromeWidth, unless
    // kSearchLeastWidth is larger.
    m_search->setMinimumWidth(qMax(kSearchLeastWidth, m_search->fontMetrics().averageCharWidth() * 8 +
                                                          kSearchChromeWidth));
    auto *layout = new StockFilterLayout(controls, m_search, bar);
    layout->setContentsMargins(12, 12, 12, 12);
    return bar;
}

QWidget *StockScreen::buildTable() {
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("stockTablePanel"));
    panel->setProperty("panel", QStringLiteral("glass"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto *header = new StockTableHeader(panel);
    column->addWidget(header);
    column->addSpacing(10);

    m_body = new QStackedWidget(panel);
    m_model = new StockTableModel(this);
    m_table = new StockTableView(m_model, m_body);
    // The row numbers the delegate reports are positions in _filteredProducts, because showRows
    // hands exactly that list to the model; editRow and deleteRow rely on this.
    connect(m_table->rowDelegate(), &StockRowDelegate::editRequested, this,
            [this](int row) { startDetached(editRow(row), QStringLiteral("Warehouse edit")); });
    connect(m_table->rowDelegate(), &StockRowDelegate::deleteRequested, this,
            [this](int row) { startDetached(deleteRow(row), QStringLiteral("Warehouse delete")); });
    m_body->addWidget(m_table);
    header->followRows(m_table->viewport());

    // Page 1 of the stack, where the table is page 0; showRows and showsEmptyState depend on that
    // order.
    auto *empty = new QWidget(m_body);
    empty->setObjectName(QStringLiteral("stockEmptyState"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        AppIcons::pixmap(QStringLiteral("inbox"), 64, AppColors::whiteAt(0.3), devicePixelRatioF()));
    emptyColumn->addWidget(icon);
    emptyColumn->addSpacing(16);
    auto *text = new QLabel(t().stock.noProductsFound, empty);
    text->setObjectName(QStringLiteral("stockEmptyText"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(
        QStringLiteral("font-size: 16pt; color: rgba(255, 255, 255, 138); background: transparent;"));
    emptyColumn->addWidget(text);
    emptyColumn->addStretch(1);
    m_body->addWidget(empty);
    column->addWidget(m_body, 1);
    m_panel = panel;
    return panel;
}

bool StockScreen::showsEmptyState() const {
    return m_body->currentIndex() == 1;
}

void StockScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The page can be moved into another window; the filter moves with it, so fitPanel keeps
    // following the current top-level window's resizes.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    fitPanel();
}

bool StockScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        fitPanel();
    // The filter only observes, and the resize still reaches the window.
    return QWidget::eventFilter(watched, event);
}

// The table panel is three quarters of the window's height, however many rows it shows.
void StockScreen::fitPanel() {
    // For example, a 900-high window gives 675; a 300-high one gives 225, which is raised to the
    // 240 floor.
    if (QWidget *w = window())
        m_panel->setFixedHeight(qMax(240, w->height() * 3 / 4));
}

void StockScreen::showRows() {
    // While loading, the model is given no new rows; only a finished load hands over the filtered
    // list.
    m_model->setLoading(_isLoading);
    if (!_isLoading)
        m_model->setProducts(_filteredProducts);
    // The empty message appears only after loading has finished and no product passed the filters;
    // otherwise the table is shown.
    m_body->setCurrentIndex(!_isLoading && _filteredProducts.isEmpty() ? 1 : 0);
}

QCoro::Task<bool> StockScreen::_loadProducts() {
    QPointer<StockScreen> self(this);
    // Each load takes a new number; the check after the await compares it with the latest one
    // started.
    const int generation = ++m_loadGeneration;
    _isLoading = true;
    showRows();
    ProductService::ProductsLoad load;
    bool readable = true;
    try {
        // An exception from the service leaves load in its default state, and readable records
        // that it is not to be trusted.
        load = co_await _productService.loadProducts();
    } catch (const std::exception &e) {
        readable = false;
        qWarning().noquote() << "⚠️ Warehouse: the product list could not be read:" << e.what();
    }
    // A load that a later one overtook changes nothing: only the latest-started one counts.
    if (!self || generation != m_loadGeneration)
        co_return false;
    // Only the latest load clears the loading flag, so an overtaken load leaves that to the one
    // that overtook it.
    _isLoading = false;
    if (readable && load.success) {
        _allProducts = load.products;
        // The index is rebuilt before filtering, so the current filters apply to the fresh list;
        // _filterProducts then refreshes the table.
        m_index.reset(_allProducts);
        _filterProducts();
        co_return true;
    }
    // A failed or unreadable load keeps the rows shown before and says why.
    showRows();
    // An exception carries no service message, so the generic error text is shown, just as for a
    // failure with an empty message.
    const QString message = readable ? load.message : QString();
    MessageHelper::showError(this, message.isEmpty() ? t().core.error : message);
    co_return false;
}

QCoro::Task<> StockScreen::_handleRefresh() {
    QPointer<StockScreen> self(this);
    const bool loaded = co_await _loadProducts();
    // An overtaken or failed reload returns false, so the success note appears only when this
    // refresh's data was applied.
    if (!self || !loaded)
        co_return;
    MessageHelper::showSuccess(this, t().stock.dataRefreshed);
}

void StockScreen::_filterProducts() {
    _filteredProducts = m_index.apply(m_filters);
    showRows();
}

void StockScreen::setStatus(const QString &value) {
    // An empty value is ignored and leaves the current status filter unchanged.
    if (value.isEmpty())
        return;
    m_filters.status = value;
    // Keeps the button's shown choice in step with the filter.
    m_status->setValue(value);
    _filterProducts();
}

void StockScreen::setSearch(const QString &text) {
    // Each keystroke refilters the loaded list through the index; nothing is fetched again.
    m_filters.search = text;
    _filterProducts();
}

QCoro::Task<> StockScreen::_pickDateRange() {
    QPointer<StockScreen> self(this);
    std::optional<DateRange> initial;
    // The picker opens on the current range only when both ends are set.
    if (m_filters.startDate && m_filters.endDate)
        initial = DateRange{*m_filters.startDate, *m_filters.endDate};
    const std::optional<DateRange> range = co_await pickDateRange(this, initial);
    // A cancelled picker returns nothing and leaves the filters as they were.
    if (!self || !range)
        co_return;
    m_filters.startDate = range->first;
    m_filters.endDate = range->second;
    m_dateChip->setRange(m_filters.startDate, m_filters.endDate);
    _filterProducts();
}

void StockScreen::clearDates() {
    m_filters.startDate.reset();
    m_filters.endDate.reset();
    m_dateChip->setRange(std::nullopt, std::nullopt);
    _filterProducts();
}

QCoro::Task<> StockScreen::editRow(int row) {
    QPointer<StockScreen> self(this);
    // Ignored while loading, when the rows may be about to change, or for a row outside the
    // filtered list.
    if (_isLoading || row < 0 || row >= _filteredProducts.size())
        co_return;
    // run takes the product by value, so later reloads of this list do not touch the edit page's
    // copy.
    const bool saved = co_await StockEditFlow::run(this, _filteredProducts.at(row));
    if (!self || !saved)
        co_return;
    // Only a save triggers a reload; closing the editor without saving changes nothing.
    startDetached(_loadProducts(), QStringLiteral("Warehouse reload after an edit"));
}

QCoro::Task<> StockScreen::deleteRow(int row) {
    QPointer<StockScreen> self(this);
    if (_isLoading || row < 0 || row >= _filteredProducts.size())
        co_return;
    // The id is read before the dialog is awaited, because the filtered list can change while the
    // dialog is open.
    const qint64 id = _filteredProducts.at(row).id;
    const auto &stock = t().stock;
    const bool confirmed =
        co_await MessageHelper::showConfirmDialog(this, stock.delete_, stock.deleteConfirm, stock.delete_);
    // Both a closed screen and a refused confirmation end here without deleting.
    if (!self || !confirmed)
        co_return;
    co_await _deleteItem(id);
}

QCoro::Task<> StockScreen::_deleteItem(qint64 productId) {
    QPointer<StockScreen> self(this);
    // The service answers only with success or failure, so the list is reloaded to show the
    // result.
    const bool deleted = co_await _productService.deleteProduct(productId);
    if (!self)
        co_return;
    if (!deleted) {
        MessageHelper::showError(this, t().stock.deleteError);
        co_return;
    }
    MessageHelper::showSuccess(this, t().stock.productDeleted);
    // The reload runs detached, so the success message does not wait for the list.
    startDetached(_loadProducts(), QStringLiteral("Warehouse reload after a delete"));
}

void StockScreen::exportExcel() {
    // Exports _filteredProducts, the rows the table is showing under the current filters.
    startDetached(ExcelService::exportStock(this, _filteredProducts),
                  QStringLiteral("Warehouse XLSX export"));
}

void StockScreen::exportPdf() {
    // One export at a time: the button is busy until its document is made and the dialog opens.
    if (m_pdf->isBusy())
        return;
    m_pdf->setBusy(true);
    // The busy flag is cleared through a guarded pointer, so the callback does nothing if the
    // button is gone by the time the export finishes.
    QPointer<ExportButton> button(m_pdf);
    startDetached(PdfService::exportStockToPdf(this, _filteredProducts,
                                               [button] {
                                                   if (button)
                                                       button->setBusy(false);
                                               }),
                  QStringLiteral("Warehouse PDF export"));
}
