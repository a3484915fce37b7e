#include "core/services/excel_service.h"
#include "core/services/pdf_service.h"
#include "core/utils/app_clock.h"
#include "core/widgets/notices/snackbar.h"
#include "checks/export_checks.h"
#include "fakes/fake_file_picker.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QCoroTask>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The save step both exports share: the dialog, the write through a save file, the bar at the foot.
class TestExportFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    QWidget *page = nullptr;
    FakeFilePicker *picker = nullptr;

    QString barText() const {
        Snackbar *bar = Snackbar::current(page);
        return bar ? bar->text() : QString();
    }
    QString barKind() const {
        Snackbar *bar = Snackbar::current(page);
        return bar ? bar->property("snackbarKind").toString() : QString();
    }

private slots:
    void init() {
        LocaleSettings::instance().setLocale(AppLocale::en);
        AppClock::setScale(0.1);
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        page = new QWidget(window.get());
        window->show();
        picker = FakeFilePicker::install();
    }
    void cleanup() {
        window.reset();
        FilePicker::setInstance(nullptr);
    }

    void savesWhereChosenAndSaysSo() {
        const QString path = dir.filePath(QStringLiteral("made/on/the/way/orders.xlsx"));
        picker->saveAnswers = {path};
        QCoro::waitFor(ExcelService::exportOrders(page, sampleOrders()));
        QCOMPARE(picker->calls.size(), 1);
        QCOMPARE(picker->calls[0].title, t().excel.saveExcelFile);
        QVERIFY(picker->calls[0].nameFilter.contains(QStringLiteral("*.xlsx")));
        QVERIFY2(QRegularExpression(QStringLiteral("^buyurtmalar_\\d{13}\\.xlsx$"))
                     .match(picker->calls[0].proposedName)
                     .hasMatch(),
                 qPrintable(picker->calls[0].proposedName));
        QCOMPARE(ExportChecks::xlsxRows(ExportChecks::readXlsx(path)).size(), 6);
        QCOMPARE(barKind(), QStringLiteral("success"));
        QCOMPARE(barText(), t().excel.fileSaved + QDir::toNativeSeparators(path));
    }

    void pdfSavesToo() {
        const QString path = dir.filePath(QStringLiteral("orders.pdf"));
        picker->saveAnswers = {path};
        QCoro::waitFor(PdfService::exportOrdersToPdf(page, sampleOrders()));
        QCOMPARE(picker->calls.value(0).title, t().pdf.savePdfFile);
        QVERIFY(QRegularExpression(QStringLiteral("^buyurtmalar_\\d{13}\\.pdf$"))
                    .match(picker->calls[0].proposedName)
                    .hasMatch());
        QVERIFY(ExportChecks::pdfText(path).contains(t().pdf.ordersList));
        QCOMPARE(barText(), t().core.pdfSaved + QDir::toNativeSeparators(path));
    }

    void cancelWritesAndShowsNothing() {
        picker->saveAnswers = {std::nullopt};
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        QCoro::waitFor(ExcelService::exportOrders(page, sampleOrders()));
        QCoro::waitFor(PdfService::exportOrdersToPdf(page, sampleOrders()));
        QCOMPARE(picker->calls.size(), 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        QVERIFY(!Snackbar::current(page));
    }

    // A folder that cannot be made (a file stands in its place): the red bar with the save error.
    void unwritableFolder_data() {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("xlsx") << false;
        QTest::newRow("pdf") << true;
    }
    void unwritableFolder() {
        QFETCH(bool, pdf);
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        picker->saveAnswers = {dir.filePath(QStringLiteral("blocker/sub/out.file"))};
        if (pdf)
            QCoro::waitFor(PdfService::exportOrdersToPdf(page, sampleOrders()));
        else
            QCoro::waitFor(ExcelService::exportOrders(page, sampleOrders()));
        QCOMPARE(barKind(), QStringLiteral("error"));
        const QString prefix = t().core.error + QStringLiteral(" ") +
                               (pdf ? t().pdf.desktopSaveError : t().excel.desktopSaveError);
        QVERIFY2(barText().startsWith(prefix) && barText().size() > prefix.size(), qPrintable(barText()));
    }

    // A failed write keeps the file that was there.
    void failedWriteKeepsTheOldFile() {
        const QString path = dir.filePath(QStringLiteral("keep.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QVERIFY(ExportFile::writeFile(path, "new").isEmpty());
        QVERIFY(!ExportFile::writeFile(path + QStringLiteral("/x"), "other").isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("new"));
    }

    // A page that closes while the document is built opens no dialog and shows nothing.
    void closedPageEndsTheExport() {
        auto task = PdfService::exportOrdersToPdf(page, sampleOrders());
        delete page;
        page = window.get();
        QCoro::waitFor(std::move(task));
        QVERIFY(picker->calls.isEmpty());
        QVERIFY(!Snackbar::current(window.get()));
    }
};

QTEST_MAIN(TestExportFile)
#include "tst_export_file.moc"
