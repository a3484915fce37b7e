/*
 * Tests isoCalendarDate, which reads ISO date-time text into a calendar date, and the stock
 * product filters over status group, search text and date range, both through filterProducts and
 * through a reusable StockFilterIndex. The isoDates cases show that a time with Z or an offset is
 * taken as a UTC date, while a time without a zone keeps the date as written. initTestCase sets
 * the process zone to Asia/Tashkent (UTC+5) so that a conversion to local time would be caught:
 * 22:30Z on the 15th is already the 16th there. The filter tests build products with the local
 * product helper and compare the kept names in order.
 */
#include "features/stock/presentation/pages/iso_date.h"
#include "features/stock/presentation/pages/stock_filter.h"
#include "fixtures/record_lists.h"

#include <QTest>
#include <ctime>

namespace {
Product product(const QString &name, const QString &status = QStringLiteral("Pending"),
                std::optional<QString> createdAt = std::nullopt) {
    // The id is derived from name, status and date, so the products within one list get ids from
    // different inputs.
    Product p;
    p.id = qHash(name + status + createdAt.value_or(QString()));
    p.name = name;
    p.status = status;
    p.createdAt = std::move(createdAt);
    return p;
}
} // namespace

class TestStockFilter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A zone east of UTC, where a late UTC evening is already the next day.
        qputenv("TZ", "Asia/Tashkent");
        // tzset makes the C library reread TZ, which qputenv alone does not do.
        tzset();
    }

    void isoDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: does not read
        QTest::newRow("date") << "2025-04-15" << QDate(2025, 4, 15);
        QTest::newRow("T time") << "2025-04-15T10:00:00" << QDate(2025, 4, 15);
        QTest::newRow("blank time") << "2025-04-15 23:59" << QDate(2025, 4, 15);
        QTest::newRow("fraction") << "2025-04-15T23:59:59.123456" << QDate(2025, 4, 15);
        QTest::newRow("comma fraction") << "2025-04-15 08:00:00,5" << QDate(2025, 4, 15);
        // 22:30Z is already the 16th in Tashkent, yet the date stays the 15th: zoned times are
        // read as UTC.
        QTest::newRow("Z late evening") << "2025-04-15T22:30:00Z" << QDate(2025, 4, 15);
        // 03:00 at +05:00 is 22:00 UTC on the 15th.
        QTest::newRow("offset back a day") << "2025-04-16T03:00:00+05:00" << QDate(2025, 4, 15);
        // 22:00 at -03:00 is 01:00 UTC on the 16th.
        QTest::newRow("negative offset on") << "2025-04-15T22:00:00-0300" << QDate(2025, 4, 16);
        QTest::newRow("fraction and Z") << "2025-04-15T23:59:59.999Z" << QDate(2025, 4, 15);
        // The compact form without dashes or colons is accepted too.
        QTest::newRow("basic form") << "20250415T101500" << QDate(2025, 4, 15);
        QTest::newRow("no date") << "yesterday" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("no such day") << "2025-02-30" << QDate();
        QTest::newRow("no such hour") << "2025-04-15T25:00:00" << QDate();
        // Any text after the time, even a zone name, makes the whole value unreadable.
        QTest::newRow("trailing text") << "2025-04-15T10:00:00 UTC" << QDate();
        QTest::newRow("slashes") << "15/04/2025" << QDate();
    }
    void isoDates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const std::optional<QDate> read = isoCalendarDate(text);
        // A nullopt result is compared as an invalid QDate, which the unreadable rows expect.
        QCOMPARE(read.value_or(QDate()), date);
    }

    void status_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("kept");
        // "all" keeps every product, "hidden" included, although that status is in no group.
        QTest::newRow("all") << "all" << QStringList{"p", "t", "r", "rad", "a", "ap", "tas", "hidden"};
        // Status words are matched without regard to case and in either language: "Pending" and
        // "TEKSHIRILMOQDA" both count as pending.
        QTest::newRow("pending") << "pending" << QStringList{"p", "t"};
        QTest::newRow("rejected") << "rejected" << QStringList{"r", "rad"};
        QTest::newRow("approved") << "approved" << QStringList{"a", "ap", "tas"};
        // A filter value that names no group keeps nothing rather than everything.
        QTest::newRow("unknown value") << "archived" << QStringList{};
    }
    void status() {
        QFETCH(QString, value);
        QFETCH(QStringList, kept);
        const QList<Product> products{product("p", "Pending"),       product("t", "TEKSHIRILMOQDA"),
                                      product("r", "rejected"),      product("rad", "Rad etildi"),
                                      product("a", "ACTIVE"),        product("ap", "Approved"),
                                      product("tas", "tasdiqlandi"), product("hidden", "hidden")};
        StockFilters filters;
        filters.status = value;
        QCOMPARE(names(filterProducts(products, filters)), kept);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("ber") << "ber" << QStringList{"Qulupnay Berry"};
        QTest::newRow("upper") << "QULUP" << QStringList{"Qulupnay Berry"};
        // A single space is not trimmed away: it keeps only names that contain a space.
        QTest::newRow("one blank") << " " << QStringList{"Qulupnay Berry", "Olma qizil"};
        QTest::newRow("cleared") << "" << QStringList{"Qulupnay Berry", "Olma qizil", "Nok"};
        // Cyrillic letters that look like Latin ones do not match "Nok".
        QTest::newRow("Cyrillic") << "ок" << QStringList{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, kept);
        const QList<Product> products{product("Qulupnay Berry"), product("Olma qizil"), product("Nok")};
        StockFilters filters;
        filters.search = query;
        QCOMPARE(names(filterProducts(products, filters)), kept);
    }

    void dates() {
        const QList<Product> products{
            product("first day", "Pending", QStringLiteral("2025-04-01T00:00:00")),
            product("last minute", "Pending", QStringLiteral("2025-04-15 23:59:00")),
            product("late UTC", "Pending", QStringLiteral("2025-04-15T22:30:00Z")),
            product("next day", "Pending", QStringLiteral("2025-04-16T00:00:01")),
            product("before", "Pending", QStringLiteral("2025-03-31")),
            product("missing"),
            product("unreadable", "Pending", QStringLiteral("soon")),
        };
        StockFilters filters;
        filters.startDate = QDate(2025, 4, 1);
        filters.endDate = QDate(2025, 4, 15);
        // Both ends are inclusive; "late UTC" stays in as its UTC date is the 15th, while "next
        // day", "before", "missing" and "unreadable" drop out.
        QCOMPARE(names(filterProducts(products, filters)),
                 QStringList({"first day", "last minute", "late UTC"}));
        // One end alone filters nothing; cleared, every product is back.
        filters.endDate.reset();
        // With only the start left, all seven products return, those without a readable date
        // included.
        QCOMPARE(filterProducts(products, filters).size(), products.size());
    }

    // All three filters at once, over an index read once.
    void combined() {
        StockFilterIndex index;
        index.reset({product("Olma", "approved", QStringLiteral("2025-04-02")),
                     product("Olma qizil", "pending", QStringLiteral("2025-04-03")),
                     product("Olma sariq", "approved", QStringLiteral("2025-05-01")),
                     product("Nok", "approved", QStringLiteral("2025-04-02"))});
        // Fields in order: status, search text, start date, end date.
        StockFilters filters{QStringLiteral("approved"), QStringLiteral("olma"), QDate(2025, 4, 1),
                             QDate(2025, 4, 30)};
        // Only "Olma" passes all three: "Olma qizil" is pending, "Olma sariq" is in May, and "Nok"
        // does not contain "olma".
        QCOMPARE(index.matches(filters), QList<int>({0}));
        QCOMPARE(names(index.apply(filters)), QStringList({"Olma"}));
    }
};

QTEST_GUILESS_MAIN(TestStockFilter)
#include "tst_stock_filter.moc"
