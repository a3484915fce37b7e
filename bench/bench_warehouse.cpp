// The warehouse's filter over 10,000 products and the two exports: the PDF of 1,000 rows and the XLSX
// workbook of 10,000 rows. Run offscreen: the PDF needs fonts, hence a QGuiApplication.
//
// Figures to read: the PDF export against its floor, the same rows painted straight onto the PDF writer
// in the plainest way, the two run alternately (BM_PdfAgainstFloor, goal: within 1.3x; the ratio is
// printed after the table). Run with --benchmark_repetitions=5 for medians. With ZARN_BENCH_PDF set to a
// folder, the export's and the floor's documents of the 1,000 rows are written there to be looked at.
#include "core/services/excel_service.h"
#include "core/services/pdf_service.h"
#include "features/stock/presentation/pages/stock_filter.h"
#include "floor_ratio.h"
#include "i18n/translations.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {
const char *const kStatuses[] = {"Pending", "approved", "Rejected", "ACTIVE", "Tekshirilmoqda", "hidden"};

QList<Product> products(int count) {
    QList<Product> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Product p;
        p.id = i + 1;
        p.name = (i % 7 == 0 ? QStringLiteral("Qulupnay Berry ") : QStringLiteral("Olma qizil ")) +
                 QString::number(i);
        p.price = QString::number(10000 + i * 13);
        p.quantity = i % 50;
        p.status = QString::fromLatin1(kStatuses[i % 6]);
        p.createdAt = QDate(2025, 1, 1).addDays(i % 365).toString(Qt::ISODate) + QStringLiteral("T10:30:00Z");
        list.append(p);
    }
    return list;
}

// One keystroke's work: the loaded list narrowed by search text, status and a date range.
void BM_FilterTenThousand(benchmark::State &state) {
    StockFilterIndex index;
    index.reset(products(10000));
    StockFilters filters{QStringLiteral("approved"), QStringLiteral("ber"), QDate(2025, 3, 1),
                         QDate(2025, 9, 30)};
    for (auto _ : state) {
        QList<Product> shown = index.apply(filters);
        benchmark::DoNotOptimize(shown);
    }
}

// Reading the loaded list once per load: names lower-cased and dates read.
void BM_FilterIndexTenThousand(benchmark::State &state) {
    const QList<Product> list = products(10000);
    for (auto _ : state) {
        StockFilterIndex index;
        index.reset(list);
        benchmark::DoNotOptimize(index);
    }
}

// The floor: a heading, a gap, a filled label row and one rectangle and one elided text per cell in one
// font, on A4 with 20-point margins, a new page when a row no longer fits.
QByteArray plainPainterTable(const ExportTable &table) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 20, 20, 20), QPageLayout::Point));
        const qreal pt = 300.0 / 72.0;
        QPainter painter(&writer);
        const QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
        QFont heading;
        heading.setFamilies(families);
        heading.setPointSizeF(24);
        heading.setBold(true);
        QFont font;
        font.setFamilies(families);
        font.setPointSizeF(8.5);
        const QFontMetricsF metrics(font, &writer);
        const qreal width = writer.width();
        const qreal rowHeight = metrics.height() + 6 * pt;
        const int columns = int(table.labels.size());
        const qreal cellWidth = width / columns;
        painter.setFont(heading);
        painter.drawText(QRectF(0, 0, width, 40 * pt), Qt::AlignLeft | Qt::AlignTop, t().pdf.warehouseStock);
        qreal y = QFontMetricsF(heading, &writer).height() + 20 * pt;
        painter.setFont(font);
        auto paintRow = [&](const QStringList &texts) {
            for (int c = 0; c < columns; ++c) {
                const QRectF cell(c * cellWidth, y, cellWidth, rowHeight);
                painter.drawRect(cell);
                const QRectF inside = cell.adjusted(3 * pt, 3 * pt, -3 * pt, -3 * pt);
                painter.drawText(inside, Qt::AlignLeft | Qt::AlignTop,
                                 metrics.elidedText(texts.value(c), Qt::ElideRight, inside.width()));
            }
            y += rowHeight;
        };
        painter.fillRect(QRectF(0, y, width, rowHeight), QColor(0x00, 0x96, 0x88));
        painter.setPen(Qt::white);
        paintRow(table.labels);
        painter.setPen(QColor(0x75, 0x75, 0x75));
        for (const QStringList &row : table.rows) {
            if (y + rowHeight > writer.height()) {
                writer.newPage();
                y = 0;
            }
            paintRow(row);
        }
    }
    return buffer.data();
}

void BM_PdfFloorThousandRows(benchmark::State &state) {
    const ExportTable table = PdfService::stockDocument(products(1000)).table;
    for (auto _ : state) {
        QByteArray bytes = plainPainterTable(table);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_PdfThousandRows(benchmark::State &state) {
    const PdfService::Document document = PdfService::stockDocument(products(1000));
    for (auto _ : state) {
        QByteArray bytes = PdfService::documentBytes(document);
        benchmark::DoNotOptimize(bytes);
    }
}

// The export and its floor alternately, the ratio of the two (goal: within 1.3x).
void BM_PdfAgainstFloor(benchmark::State &state) {
    const PdfService::Document document = PdfService::stockDocument(products(1000));
    FloorRatio::measureAgainstFloor(
        state, 1.3, [&] { benchmark::DoNotOptimize(plainPainterTable(document.table)); },
        [&] { benchmark::DoNotOptimize(PdfService::documentBytes(document)); });
}

void BM_XlsxTenThousandRows(benchmark::State &state) {
    const ExportTable table = ExcelService::stockTable(products(10000));
    for (auto _ : state) {
        QByteArray bytes = ExcelService::workbookBytes(table);
        benchmark::DoNotOptimize(bytes);
    }
}
} // namespace

BENCHMARK(BM_FilterTenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterIndexTenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfFloorThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfAgainstFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxTenThousandRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString out = qEnvironmentVariable("ZARN_BENCH_PDF");
    if (!out.isEmpty()) {
        const PdfService::Document document = PdfService::stockDocument(products(1000));
        QFile exported(out + QStringLiteral("/export.pdf"));
        QFile floor(out + QStringLiteral("/floor.pdf"));
        if (!exported.open(QIODevice::WriteOnly) || !floor.open(QIODevice::WriteOnly))
            return 1;
        exported.write(PdfService::documentBytes(document));
        floor.write(plainPainterTable(document.table));
    }
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
