/*
 * Checks that PdfService turns a Document (a title, a colour and a table of labels and rows) into
 * PDF bytes with the expected page size, page count, text and layout. Each test builds a document
 * and writes it into a temporary directory through written(). It then reads the file back through
 * ExportChecks, which gives the document information, the text with or without its layout, and
 * word boxes from pdftotext. init sets the Uzbek locale before every test, so the labels from t()
 * and the status words expected here belong to that locale.
 */
#include "core/services/pdf_service.h"
#include "checks/export_checks.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The temporary directory lives as long as the test object, so every test writes its PDF under the
// same directory.
class TestPdfService : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Returns the path of the written file, or an empty string when the file cannot be opened or
    // not all bytes are written; a test that uses the empty path then fails at its first check.
    QString written(const PdfService::Document &document, const QString &name) {
        const QByteArray bytes = PdfService::documentBytes(document);
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        file.close();
        // A copy for a person to look at, beside the page pictures.
        const QByteArray out = qgetenv("ZARN_TEST_OUTPUT");
        // The copy goes out only when the variable is set and its directory exists or can be made.
        // Any old copy is removed first because QFile::copy does not overwrite an existing file.
        if (!out.isEmpty() && QDir().mkpath(QString::fromLocal8Bit(out))) {
            const QString copy = QString::fromLocal8Bit(out) + QStringLiteral("/") + name;
            QFile::remove(copy);
            QFile::copy(path, copy);
        }
        return path;
    }

    // Reads the number after "Pages:" in the document information. With no match the captured text
    // is empty and toInt gives 0, so a count check fails rather than passing by accident.
    static int pages(const QString &info) {
        return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    }

private slots:
    // Runs before each test slot, which puts the locale back after chineseTitleExtracts switches
    // to Chinese.
    void init() { LocaleSettings::instance().setLocale(AppLocale::uz); }

    void a4WithTheOrdersTable() {
        QList<OrderRow> orders = sampleOrders();
        // With its payment type removed, the second order must print a dash in that column, which
        // the last pattern in this test expects right after 1234567.
        orders[1].remove(QStringLiteral("tolov_turi"));
        const QString path = written(PdfService::ordersDocument(orders), QStringLiteral("orders.pdf"));
        QVERIFY(!path.isEmpty());
        const QString info = ExportChecks::pdfInfo(path);
        const auto size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // A4 is 210 x 297 mm, which at 72 points to the inch is 595.28 x 841.89 pt; a tolerance of
        // one point allows for rounding in the reported size.
        QVERIFY(qAbs(size.captured(1).toDouble() - 595.28) <= 1);
        QVERIFY(qAbs(size.captured(2).toDouble() - 841.89) <= 1);
        QCOMPARE(pages(info), 1);

        const QString text = ExportChecks::pdfText(path);
        QVERIFY(text.contains(t().pdf.ordersList));
        // Labels may wrap inside their cells: read the words in order.
        const QString words = ExportChecks::pdfText(path, false).simplified();
        for (const QString &label : {t().pdf.orderNumber, t().pdf.paymentType, t().pdf.fullName})
            QVERIFY2(words.contains(label), qPrintable(label + QStringLiteral("\n") + words));
        QCOMPARE(words.count(QStringLiteral("Rad etildi")), 3);
        QCOMPARE(words.count(QStringLiteral("Qabul qilindi")), 2);
        QCOMPARE(words.count(QStringLiteral("Uzcard")), 4);
        // The time is optional in the pattern, so the check holds whether or not it is printed
        // between the date and the number.
        QVERIFY2(QRegularExpression(QStringLiteral("\\b2\\s+01\\.02\\.2025\\s+(21:20\\s+)?1234567\\s+-\\s"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
    }

    // The content starts at the 20-point margin, not at a toolkit's own 2 cm.
    void leftEdgeAtTheMargin() {
        const QString path = written(PdfService::ordersDocument(sampleOrders()), QStringLiteral("edge.pdf"));
        const QString boxes = ExportChecks::run(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        // Starts far to the right so the first word lowers it. With no words at all it stays at
        // 1e9 and the check below fails.
        double left = 1e9;
        const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\""));
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const auto m = it.next();
            left = qMin(left, m.captured(1).toDouble());
        }
        // A 20 pt margin plus a small inset falls between 19 and 32. A 2 cm margin would be about
        // 56.7 pt (2 / 2.54 x 72) and fails.
        QVERIFY2(left >= 19 && left < 32, qPrintable(QString::number(left)));
        // The first word in the output must also start near the top margin, within the same 19 to
        // 32 pt range.
        const auto first = word.match(boxes);
        QVERIFY2(first.captured(2).toDouble() >= 19 && first.captured(2).toDouble() < 32,
                 qPrintable(first.captured(2)));
    }

    void longTablesRunOverPages() {
        QList<OrderRow> orders;
        for (int i = 0; i < 12; ++i)
            orders += sampleOrders();
        const QString path = written(PdfService::ordersDocument(orders), QStringLiteral("long.pdf"));
        QVERIFY(pages(ExportChecks::pdfInfo(path)) >= 2);
        const QString text = ExportChecks::pdfText(path);
        // A row numbered 60 followed by the date shows that numbering goes on across the twelve
        // copies into the later pages.
        QVERIFY(QRegularExpression(QStringLiteral("\\b60\\s+01\\.02\\.2025")).match(text).hasMatch());
        // The label row comes again at the top of the next page.
        QVERIFY(ExportChecks::pdfText(path, false).simplified().count(t().pdf.fullName) >= 2);
    }

    // A cell taller than a page goes on over the next pages, whole lines on each, below the label row:
    // nothing of it is lost or printed twice. A line break in a text starts a new line of its cell.
    void cellTallerThanAPage() {
        PdfService::Document document{QStringLiteral("T"), QColor(0x00, 0x96, 0x88), {}};
        document.table.labels = {t().pdf.no, t().pdf.name};
        QStringList words;
        // Numbering from 10000 gives every word exactly five digits, from w10000 to w11499. The
        // pattern below therefore picks out only these words, and comparing the lists catches any
        // lost, repeated or reordered word.
        for (int i = 0; i < 1500; ++i)
            words.append(QStringLiteral("w") + QString::number(10000 + i));
        document.table.rows = {{QStringLiteral("1"), words.join(u' ')},
                               {QStringLiteral("2"), QStringLiteral("first\nsecond")}};
        const QString path = written(document, QStringLiteral("tall.pdf"));
        QVERIFY(pages(ExportChecks::pdfInfo(path)) >= 3);
        const QStringList read = ExportChecks::pdfText(path, false).simplified().split(u' ');
        QStringList found;
        for (const QString &word : read) {
            if (QRegularExpression(QStringLiteral("^w\\d{5}$")).match(word).hasMatch())
                found.append(word);
        }
        QCOMPARE(found, words);
        // Three or more copies of the label on three or more pages show that the label row is
        // printed again above each continuation of the tall cell.
        QVERIFY(read.count(t().pdf.name) >= 3);
        const QString layout = ExportChecks::pdfText(path);
        QVERIFY2(QRegularExpression(QStringLiteral("first\\s*\\n.*second")).match(layout).hasMatch(),
                 qPrintable(layout.right(300)));
    }

    void chineseTitleExtracts() {
        LocaleSettings::instance().setLocale(AppLocale::zh);
        PdfService::Document document{t().pdf.warehouseStock, QColor(0x00, 0x96, 0x88), {}};
        document.table.labels = {t().pdf.no, t().pdf.name};
        // The row mixes Cyrillic and Chinese so that the extracted text shows both scripts come
        // out as typed.
        document.table.rows = {{QStringLiteral("1"), QStringLiteral("Молоко 苹果")}};
        const QString path = written(document, QStringLiteral("zh.pdf"));
        const QString text = ExportChecks::pdfText(path);
        QVERIFY2(text.contains(QStringLiteral("仓库库存")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Молоко 苹果")));
    }

    // A product name that looks like markup is printed as it is.
    void textIsNeverMarkup() {
        PdfService::Document document{QStringLiteral("<b>T</b>"), QColor(0x00, 0x96, 0x88), {}};
        document.table.labels = {QStringLiteral("a")};
        // The extracted text must keep the angle brackets, quotes and the literal entity, so none
        // of it was read as markup.
        document.table.rows = {{QStringLiteral("<img src=\"/etc/hostname\">&amp;")}};
        const QString text = ExportChecks::pdfText(written(document, QStringLiteral("markup.pdf")));
        QVERIFY(text.contains(QStringLiteral("<b>T</b>")));
        QVERIFY(text.contains(QStringLiteral("<img src=\"/etc/hostname\">&amp;")));
    }
};

QTEST_MAIN(TestPdfService)
#include "tst_pdf_service.moc"
