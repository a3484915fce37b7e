#include "core/services/pdf_service.h"

#include "i18n/translations.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <stdexcept>

namespace {
// Points per logical pixel of the text layout, which counts margins and borders at 96 per inch.
constexpr qreal kLayoutUnitsPerPoint = 96.0 / 72.0;
constexpr qreal kMarginPt = 20;
constexpr int kResolution = 300;

QFont documentFont(qreal pointSize, bool bold) {
    QFont font;
    // DejaVu for Latin and Cyrillic, Noto CJK for Chinese titles and labels.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QTextCharFormat charFormat(qreal pointSize, bool bold, const QColor &color) {
    QTextCharFormat format;
    format.setFont(documentFont(pointSize, bold));
    format.setForeground(color);
    return format;
}

// Column shares of the page width: the number narrow, the name and the texts wide.
QList<QTextLength> columnWidths(int columns) {
    QList<qreal> weights;
    if (columns == 6)
        weights = {7, 33, 16, 10, 14, 20};
    else if (columns == 8)
        weights = {5, 15, 9, 9, 11, 12, 21, 18};
    QList<QTextLength> widths;
    if (weights.size() != columns)
        return widths;
    for (qreal w : weights)
        widths.append(QTextLength(QTextLength::PercentageLength, w));
    return widths;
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
        const qsizetype blank = created.indexOf(QLatin1Char(' '));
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
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Zarn"));
        const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                 QMarginsF(kMarginPt, kMarginPt, kMarginPt, kMarginPt), QPageLayout::Point);
        if (!writer.setPageLayout(layout))
            throw std::runtime_error("the PDF writer refused the A4 page layout");

        QTextDocument text;
        text.setUndoRedoEnabled(false);
        text.setDocumentMargin(0);
        text.setDefaultFont(documentFont(10, false));

        // The content goes in before the document has a layout, so it is laid out once, not after every cell.
        QTextCursor cursor(&text);
        QTextBlockFormat heading;
        heading.setHeadingLevel(1);
        cursor.setBlockFormat(heading);
        cursor.insertText(document.title, charFormat(24, true, Qt::black));

        const int columns = int(document.table.labels.size());
        QTextTableFormat tableFormat;
        tableFormat.setBorder(0.75);
        tableFormat.setBorderBrush(QColor(0x75, 0x75, 0x75));
        tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tableFormat.setCellSpacing(0);
        tableFormat.setCellPadding(4);
        tableFormat.setMargin(0);
        tableFormat.setTopMargin(20 * kLayoutUnitsPerPoint);
        tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tableFormat.setColumnWidthConstraints(columnWidths(columns));
        tableFormat.setHeaderRowCount(1);
        QTextTable *table = cursor.insertTable(int(document.table.rows.size()) + 1, columns, tableFormat);

        const QTextCharFormat labelFormat = charFormat(9, true, Qt::white);
        const QTextCharFormat cellFormat = charFormat(8.5, false, Qt::black);
        for (int c = 0; c < columns; ++c) {
            QTextTableCell cell = table->cellAt(0, c);
            QTextTableCellFormat fill = cell.format().toTableCellFormat();
            fill.setBackground(document.labelFill);
            cell.setFormat(fill);
        }
        // The cursor walks the cells in order; each text goes in through the cursor, never as markup.
        QTextCursor walk = table->cellAt(0, 0).firstCursorPosition();
        for (int c = 0; c < columns; ++c) {
            walk.insertText(document.table.labels.value(c), labelFormat);
            walk.movePosition(QTextCursor::NextCell);
        }
        for (const QStringList &row : document.table.rows) {
            for (int c = 0; c < columns; ++c) {
                walk.insertText(row.value(c), cellFormat);
                walk.movePosition(QTextCursor::NextCell);
            }
        }
        // Laid out for the writer: one page of the flow is the printable area inside the margins.
        text.documentLayout()->setPaintDevice(&writer);
        text.setPageSize(QSizeF(writer.width(), writer.height()));
        text.print(&writer);
    }
    buffer.close();
    if (buffer.data().isEmpty())
        throw std::runtime_error("the PDF writer produced no output");
    return buffer.data();
}

QCoro::Task<> PdfService::exportStockToPdf(QWidget *page, QList<Product> products) {
    return _export(page, stockDocument(products), QStringLiteral("ombor_"));
}

QCoro::Task<> PdfService::exportOrdersToPdf(QWidget *page, QList<OrderRow> orders) {
    return _export(page, ordersDocument(orders), QStringLiteral("buyurtmalar_"));
}

QCoro::Task<> PdfService::_export(QWidget *page, Document document, QString namePrefix) {
    QPointer<QWidget> self(page);
    QByteArray bytes;
    QString name;
    try {
        // Named, not a temporary of the awaited call: a temporary there would be destroyed twice.
        std::function<QByteArray()> build = [document] { return documentBytes(document); };
        bytes = co_await ExportFile::buildOffThread(self, std::move(build));
        name = ExportFile::proposedName(namePrefix, QStringLiteral(".pdf"));
    } catch (const std::exception &e) {
        ExportFile::showError(self, QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    co_await _savePdfUniversal(self, bytes, name);
}

QCoro::Task<> PdfService::_savePdfUniversal(QPointer<QWidget> page, QByteArray bytes, QString proposedName) {
    const ExportSaveTexts texts{t().pdf.savePdfFile, QStringLiteral("PDF (*.pdf)"), t().core.pdfSaved,
                                t().pdf.desktopSaveError};
    co_await ExportFile::save(page, std::move(bytes), proposedName, texts);
}
