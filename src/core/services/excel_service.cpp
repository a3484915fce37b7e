/*
 * Turns product and order lists into text tables and writes them as one-sheet XLSX workbooks
 * through the spreadsheet library loaded at run time. exportStock and exportOrders build the table
 * on the caller's thread. _export then hands workbookBytes to a worker thread, proposes a
 * timestamped file name and passes the bytes to _saveFileUniversal, which fills in the Excel texts
 * of the shared save step. The page is tracked by a QPointer throughout, so a page that closes
 * ends the export quietly.
 */
#include "core/services/excel_service.h"

#include "core/services/export/xlsx_library.h"

#include "i18n/translations.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace {
// A cell holds at most 32,767 characters; the writer refuses a longer text.
constexpr qsizetype kMaxCellLength = 32767;

// Puts the step that failed in front of the writer's own error text, so the message shown on the
// page names both.
std::runtime_error writerError(const XlsxLibrary &xlsx, const char *step, lxw_error error) {
    return std::runtime_error(std::string(step) + ": " + xlsx.strerror(error));
}

// The cell's UTF-8 text: a longer text is cut at the cell's limit, never inside a surrogate pair, so one
// overlong name does not fail the whole workbook.
QByteArray cellText(const QString &text) {
    // The limit counts UTF-16 code units, as QString::size does, not characters or UTF-8 bytes.
    // Example: a 40,000-unit text whose unit at index 32,766 is a high surrogate is cut to 32,766
    // units, which keeps the pair whole.
    if (text.size() <= kMaxCellLength)
        return text.toUtf8();
    qsizetype length = kMaxCellLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return QStringView(text).left(length).toUtf8();
}
} // namespace

ExportTable ExcelService::stockTable(const QList<Product> &products) {
    const auto &excel = t().excel;
    ExportTable table;
    table.labels = {excel.number,   excel.productName, excel.price,
                    excel.quantity, excel.status,      excel.createdDate};
    // Numbers count from 1 in list order, so the first product gets "1"; a product without a
    // creation time gets the empty text.
    int number = 0;
    for (const Product &product : products) {
        table.rows.append({QString::number(++number), product.name, product.price,
                           QString::number(product.quantity), product.status,
                           product.createdAt.value_or(QString())});
    }
    return table;
}

ExportTable ExcelService::ordersTable(const QList<OrderRow> &orders) {
    const auto &excel = t().excel;
    ExportTable table;
    table.labels = {excel.number,       excel.date,   excel.orderNumber, excel.paymentType,
                    excel.paymentTotal, excel.status, excel.fullName,    excel.phone};
    int number = 0;
    for (const OrderRow &order : orders) {
        // The texts after the number follow orderRowKeys() in order, so that order must match the
        // labels for the columns to line up.
        QStringList row{QString::number(++number)};
        for (const QString &key : orderRowKeys())
            row.append(order.value(key));
        table.rows.append(row);
    }
    return table;
}

QByteArray ExcelService::workbookBytes(const ExportTable &table) {
    // The writer has no output to memory: it writes a file in a folder of our own, read back here.
    const XlsxLibrary &xlsx = XlsxLibrary::get();
    // The folder and the workbook file inside it are removed when folder goes out of scope, which
    // is after the bytes are read.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("cannot make a temporary folder: " + folder.errorString().toStdString());
    const QByteArray folderPath = QFile::encodeName(folder.path());
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    // The writer's own temporary files go into the same folder; folderPath stays alive until the
    // workbook is closed, so this pointer stays valid while it is used.
    options.tmpdir = const_cast<char *>(folderPath.constData());
    options.use_zip64 = LXW_FALSE;
    lxw_workbook *workbook = xlsx.workbookNewOpt(QFile::encodeName(path).constData(), &options);
    if (!workbook)
        throw std::runtime_error("cannot create the workbook");
    lxw_worksheet *sheet = xlsx.workbookAddWorksheet(workbook, "Sheet1");
    if (!sheet) {
        xlsx.workbookClose(workbook);
        throw std::runtime_error("cannot add the sheet");
    }

    // Every value, numbers included, goes in as a string: a text such as "=1+1" stays text.
    auto writeRow = [&](lxw_row_t rowIndex, const QStringList &cells) {
        for (int c = 0; c < cells.size(); ++c) {
            const QByteArray utf8 = cellText(cells.at(c));
            const lxw_error error =
                xlsx.worksheetWriteString(sheet, rowIndex, lxw_col_t(c), utf8.constData(), nullptr);
            if (error != LXW_NO_ERROR) {
                // The workbook is closed before throwing so that it is freed; the half-written
                // file goes away with the folder.
                xlsx.workbookClose(workbook);
                throw writerError(xlsx, "cannot write a cell", error);
            }
        }
    };
    // The labels fill row 0 and entry i fills row i + 1; a row shorter than the labels leaves its
    // last cells blank.
    writeRow(0, table.labels);
    lxw_row_t rowIndex = 1;
    for (const QStringList &row : table.rows)
        writeRow(rowIndex++, row);

    // Closing is what writes the file, so the bytes can only be read after it.
    const lxw_error closed = xlsx.workbookClose(workbook);
    if (closed != LXW_NO_ERROR)
        throw writerError(xlsx, "cannot write the workbook", closed);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the workbook back: " + file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw std::runtime_error("the workbook is empty");
    return bytes;
}

QCoro::Task<> ExcelService::exportStock(QWidget *page, QList<Product> products) {
    // The table is built here, on the calling thread, before the work moves to the worker.
    return _export(page, stockTable(products), QStringLiteral("ombor_"));
}

QCoro::Task<> ExcelService::exportOrders(QWidget *page, QList<OrderRow> orders) {
    return _export(page, ordersTable(orders), QStringLiteral("buyurtmalar_"));
}

QCoro::Task<> ExcelService::_export(QWidget *page, ExportTable table, QString namePrefix) {
    // Tracks the page, which may close while the build runs; the checks below use it to skip any
    // work for a page that is gone.
    QPointer<QWidget> self(page);
    QByteArray bytes;
    QString name;
    try {
        // Named, not a temporary of the awaited call: a temporary there would be destroyed twice.
        std::function<QByteArray()> build = [table] { return workbookBytes(table); };
        // A failure of workbookBytes on the worker thread is rethrown by this await and reported
        // by the catch below.
        bytes = co_await ExportFile::buildOffThread(self, std::move(build));
        // The timestamp in the name is taken when the build ends, not when it starts.
        name = ExportFile::proposedName(namePrefix, QStringLiteral(".xlsx"));
    } catch (const std::exception &e) {
        ExportFile::showError(self, QString::fromUtf8(e.what()));
        co_return;
    }
    // A page that closed during the build gets no save dialog.
    if (!self)
        co_return;
    co_await _saveFileUniversal(self, bytes, name);
}

QCoro::Task<> ExcelService::_saveFileUniversal(QPointer<QWidget> page, QByteArray bytes,
                                               QString proposedName) {
    const ExportSaveTexts texts{t().excel.saveExcelFile, QStringLiteral("Excel (*.xlsx)"),
                                t().excel.fileSaved, t().excel.desktopSaveError};
    co_await ExportFile::save(page, std::move(bytes), proposedName, texts);
}
