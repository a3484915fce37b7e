#pragma once

#include "core/services/export/export_file.h"
#include "features/orders/data/models/order_row.h"
#include "features/product/data/models/product_model.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// The XLSX export of the warehouse and orders tables: one sheet "Sheet1" of text cells, the label row
// first. Holds no state.
class ExcelService {
public:
    // The warehouse table of the products, in the interface language, with the whole creation time.
    static ExportTable stockTable(const QList<Product> &products);
    // The orders table of the rows, in the interface language; a key a row lacks gives the empty text.
    static ExportTable ordersTable(const QList<OrderRow> &orders);

    // The workbook's XLSX bytes: every cell a text cell, none a formula or number. Any thread; throws
    // std::runtime_error when the writer fails.
    static QByteArray workbookBytes(const ExportTable &table);

    // Build the workbook off the interface thread, ask where to save it and report on the page.
    static QCoro::Task<> exportStock(QWidget *page, QList<Product> products);
    static QCoro::Task<> exportOrders(QWidget *page, QList<OrderRow> orders);

private:
    static QCoro::Task<> _export(QWidget *page, ExportTable table, QString namePrefix);
    static QCoro::Task<> _saveFileUniversal(QPointer<QWidget> page, QByteArray bytes, QString proposedName);
};
