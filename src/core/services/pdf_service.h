#pragma once

#include "core/services/export/export_file.h"
#include "features/orders/data/models/order_row.h"
#include "features/product/data/models/product_model.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

// The PDF export of the warehouse and orders tables: A4 portrait pages with 20-point margins, a heading,
// then one table whose label row repeats on every page (painted by PdfTablePainter). Holds no state.
class PdfService {
public:
    struct Document {
        QString title;
        QColor labelFill;
        ExportTable table;
    };

    // The warehouse document of the products, in the interface language: the date is the part of the
    // creation time before its first blank.
    static Document stockDocument(const QList<Product> &products);
    // The orders document of the rows, in the interface language; a key a row lacks gives "-".
    static Document ordersDocument(const QList<OrderRow> &orders);

    // The document's PDF bytes. Any thread; throws std::runtime_error when the writer fails.
    static QByteArray documentBytes(const Document &document);

    // What the exports turn their document into bytes with, on the worker: a test puts in one that
    // fails or waits; an empty one (the default) is `documentBytes`.
    using Renderer = std::function<QByteArray(const Document &)>;
    static void setRenderer(Renderer renderer);

    // Build the document off the interface thread, ask where to save it and report on the page.
    // `built`, when given, is called on the interface thread once the bytes are made or have failed,
    // before the save dialog opens (also when the page has gone meanwhile).
    static QCoro::Task<> exportStockToPdf(QWidget *page, QList<Product> products,
                                          std::function<void()> built = {});
    static QCoro::Task<> exportOrdersToPdf(QWidget *page, QList<OrderRow> orders,
                                           std::function<void()> built = {});

private:
    static QCoro::Task<> _export(QWidget *page, Document document, QString namePrefix,
                                 std::function<void()> built);
    static QCoro::Task<> _savePdfUniversal(QPointer<QWidget> page, QByteArray bytes, QString proposedName);
};
