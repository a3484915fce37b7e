/*
 * Builds a titled table document from products or order rows, turns it into A4 PDF bytes on a
 * worker, and passes them to the shared save flow. `_export` runs the installed renderer, or
 * `documentBytes` when none is set. It then calls `built` whether building succeeded or failed,
 * and asks where to save only while the page still exists. The renderer is one process-wide slot
 * that `setRenderer` replaces.
 */
#include "core/services/pdf_service.h"

#include "core/services/export/pdf_table_painter.h"
#include "i18n/translations.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <stdexcept>

namespace {
constexpr qreal kMarginPt = 20;
// Dots per inch of the writer; the margins above are in points, so they keep their size at any
// resolution.
constexpr int kResolution = 300;

// A function-local static, empty until `setRenderer` fills it. Each export copies it when it
// starts, so a later replacement does not touch an export already running.
PdfService::Renderer &installedRenderer() {
    static PdfService::Renderer installed;
    return installed;
}
} // namespace

PdfService::Document PdfService::stockDocument(const QList<Product> &products) {
    const auto &pdf = t().pdf;
    Document document;
    document.title = pdf.warehouseStock;
    document.labelFill = QColor(0x00, 0x96, 0x88);
    document.table.labels = {pdf.no, pdf.name, pdf.price, pdf.quantity, pdf.status, pdf.date};
    int number = 0;
    for (const Product &product : products) {
        const QString created = product.createdAt.value_or(QString());
        // Keeps the text before the first blank: "X Y" gives "X", a value without a blank stays
        // whole, and a missing time gives an empty cell.
        const qsizetype blank = created.indexOf(QLatin1Char(' '));
        // The pre-increment numbers rows from 1.
        document.table.rows.append({QString::number(++number), product.name, product.price,
                                    QString::number(product.quantity), product.status,
                                    blank < 0 ? created : created.left(blank)});
    }
    return document;
}

PdfService::Document PdfService::ordersDocument(const QList<OrderRow> &orders) {
    const auto &pdf = t().pdf;
    Document document;
    document.title = pdf.ordersList;
    document.labelFill = QColor(0x60, 0x7D, 0x8B);
    document.table.labels = {pdf.no,          pdf.date,   pdf.orderNumber, pdf.paymentType,
                             pdf.totalAmount, pdf.status, pdf.fullName,    pdf.phone};
    int number = 0;
    for (const OrderRow &order : orders) {
        QStringList row{QString::number(++number)};
        // Cells follow the order of `orderRowKeys()`, after the row number.
        for (const QString &key : orderRowKeys())
            row.append(order.value(key, QStringLiteral("-")));
        document.table.rows.append(row);
    }
    return document;
}

QByteArray PdfService::documentBytes(const Document &document) {
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot open the document buffer");
    {
        // Scoped so that the writer is destroyed, and so finishes the PDF into the buffer, before
        // the buffer is closed and read.
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Zarn"));
        const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                 QMarginsF(kMarginPt, kMarginPt, kMarginPt, kMarginPt), QPageLayout::Point);
        if (!writer.setPageLayout(layout))
            throw std::runtime_error("the PDF writer refused the A4 page layout");
        PdfTablePainter::paint(writer, document.title, document.labelFill, document.table);
    }
    buffer.close();
    // A writer that fails without throwing leaves the buffer empty.
    if (buffer.data().isEmpty())
        throw std::runtime_error("the PDF writer produced no output");
    return buffer.data();
}

void PdfService::setRenderer(Renderer renderer) {
    installedRenderer() = std::move(renderer);
}

QCoro::Task<> PdfService::exportStockToPdf(QWidget *page, QList<Product> products,
                                           std::function<void()> built) {
    return _export(page, stockDocument(products), QStringLiteral("ombor_"), std::move(built));
}

QCoro::Task<> PdfService::exportOrdersToPdf(QWidget *page, QList<OrderRow> orders,
                                            std::function<void()> built) {
    return _export(page, ordersDocument(orders), QStringLiteral("buyurtmalar_"), std::move(built));
}

QCoro::Task<> PdfService::_export(QWidget *page, Document document, QString namePrefix,
                                  std::function<void()> built) {
    // Turns null if the page is deleted while the bytes are built, so no dialog is opened on a
    // deleted page.
    QPointer<QWidget> self(page);
    QByteArray bytes;
    QString name;
    // A failure while building or naming lands in the catch below and is shown instead of saved.
    try {
        // Named, not a temporary of the awaited call: a temporary there would be destroyed twice.
        std::function<QByteArray()> build = [document, render = installedRenderer()] {
            return render ? render(document) : documentBytes(document);
        };
        bytes = co_await ExportFile::buildOffThread(self, std::move(build));
        name = ExportFile::proposedName(namePrefix, QStringLiteral(".pdf"));
    } catch (const std::exception &e) {
        // Called on failure too, so whoever waits on it is always released.
        if (built)
            built();
        ExportFile::showError(self, QString::fromUtf8(e.what()));
        co_return;
    }
    if (built)
        built();
    // `built` has already run, so leaving here still releases the caller.
    if (!self)
        co_return;
    co_await _savePdfUniversal(self, std::move(bytes), std::move(name));
}

QCoro::Task<> PdfService::_savePdfUniversal(QPointer<QWidget> page, QByteArray bytes, QString proposedName) {
    const ExportSaveTexts texts{t().pdf.savePdfFile, QStringLiteral("PDF (*.pdf)"), t().core.pdfSaved,
                                t().pdf.desktopSaveError};
    co_await ExportFile::save(page, std::move(bytes), proposedName, texts);
}
