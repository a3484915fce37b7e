// The warehouse's filter over 10,000 products and the two exports: the PDF of 1,000 rows and the XLSX
// workbook of 10,000 rows. Run offscreen: the PDF needs fonts, hence a QGuiApplication.
#include "core/services/excel_service.h"
#include "core/services/pdf_service.h"
#include "features/stock/presentation/pages/stock_filter.h"

#include <QGuiApplication>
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

void BM_PdfThousandRows(benchmark::State &state) {
    const PdfService::Document document = PdfService::stockDocument(products(1000));
    for (auto _ : state) {
        QByteArray bytes = PdfService::documentBytes(document);
        benchmark::DoNotOptimize(bytes);
    }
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
BENCHMARK(BM_PdfThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxTenThousandRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
