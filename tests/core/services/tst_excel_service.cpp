#include "core/services/excel_service.h"
#include "checks/export_checks.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QTemporaryDir>
#include <QTest>

class TestExcelService : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QJsonObject roundTrip(const ExportTable &table, const QString &name) {
        const QByteArray bytes = ExcelService::workbookBytes(table);
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        file.close();
        return ExportChecks::readXlsx(path);
    }

private slots:
    void init() { LocaleSettings::instance().setLocale(AppLocale::uz); }

    // Every cell a shared string, none a number or formula, in one sheet "Sheet1".
    void cellsStayText() {
        ExportTable table;
        table.labels = {QStringLiteral("№"), QStringLiteral("Nomi"), QStringLiteral("Soni")};
        table.rows = {{QStringLiteral("1"), QStringLiteral("=1+1"), QStringLiteral("0")},
                      {QStringLiteral("2"), QStringLiteral("Олма 苹果"), QStringLiteral("1200000")}};
        const QJsonObject book = roundTrip(table, QStringLiteral("text.xlsx"));
        QVERIFY2(!book.isEmpty() && !book.contains("error"), qPrintable(book.value("error").toString()));
        QCOMPARE(book.value("sheets").toArray(), QJsonArray({QStringLiteral("Sheet1")}));
        QCOMPARE(ExportChecks::xlsxRows(book),
                 QList<QStringList>({table.labels, table.rows.at(0), table.rows.at(1)}));
        QCOMPARE(book.value("types").toArray(), QJsonArray({QStringLiteral("s")}));
        QCOMPARE(book.value("untyped").toInt(), 0);
        QCOMPARE(book.value("formulas").toInt(), 0);
    }

    void emptyListGivesTheLabelRow() {
        ExportTable table;
        table.labels = {QStringLiteral("a"), QStringLiteral("b")};
        const QJsonObject book = roundTrip(table, QStringLiteral("empty.xlsx"));
        QCOMPARE(ExportChecks::xlsxRows(book), QList<QStringList>({table.labels}));
    }

    void ordersWorkbook() {
        QList<OrderRow> orders = sampleOrders();
        orders[4].remove(QStringLiteral("tel"));
        const ExportTable table = ExcelService::ordersTable(orders);
        const QJsonObject book = roundTrip(table, QStringLiteral("orders.xlsx"));
        const QList<QStringList> rows = ExportChecks::xlsxRows(book);
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.at(0).value(0), t().excel.number);
        QCOMPARE(rows.at(0).value(7), t().excel.phone);
        QCOMPARE(rows.at(1), QStringList({"1", "01.02.2025 21:20", "1234567", "Uzcard", "10 500 000",
                                          "Rad etildi", orders[0].value("fio"), orders[0].value("tel")}));
        QCOMPARE(rows.at(2).value(5), QStringLiteral("Qabul qilindi"));
        QCOMPARE(rows.at(5).value(0), QStringLiteral("5"));
        QCOMPARE(rows.at(5).value(7), QString()); // the missing phone: an empty cell
    }

    // A text over the cell limit of 32,767 characters is cut there, never inside a surrogate pair; the
    // rest of the workbook is written as usual.
    void overlongTextIsCutAtTheCellLimit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        const QString limit(32767, QLatin1Char('x'));
        QTest::newRow("latin") << QString(40000, QLatin1Char('x')) << limit;
        QTest::newRow("cyrillic") << QString(40000, QChar(0x0416)) << QString(32767, QChar(0x0416));
        QTest::newRow("at the limit") << limit << limit;
        const QString emoji = QString::fromUtf8("\U0001F600");
        QTest::newRow("pair across the limit")
            << QString(32766, QLatin1Char('a')) + emoji + QString(100, QLatin1Char('a'))
            << QString(32766, QLatin1Char('a'));
    }
    void overlongTextIsCutAtTheCellLimit() {
        QFETCH(QString, name);
        QFETCH(QString, written);
        const Product product(7, name, 1, QStringLiteral("Meva"), QStringLiteral("1200"), 3, QString(), QString(),
                              QStringLiteral("approved"), QString(), QStringLiteral("2025-01-02 10:00"), {},
                              std::nullopt);
        const QJsonObject book = roundTrip(ExcelService::stockTable({product}), QStringLiteral("long.xlsx"));
        QVERIFY2(!book.isEmpty() && !book.contains("error"), qPrintable(book.value("error").toString()));
        const QList<QStringList> rows = ExportChecks::xlsxRows(book);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).value(1).size(), written.size());
        QVERIFY(rows.at(1).value(1) == written);
        QCOMPARE(rows.at(1).value(2), QStringLiteral("1200"));
        QCOMPARE(rows.at(1).value(5), QStringLiteral("2025-01-02 10:00"));
    }
};

QTEST_MAIN(TestExcelService)
#include "tst_excel_service.moc"
