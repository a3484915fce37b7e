/*
 * Drives OrdersScreen through the app fixture, signed in as a seller on the new-orders menu page.
 * open starts the app in the given locale, selects that page in the sidebar and lets events settle
 * before returning it. cleanup stops the fixture, turns the console frame off and removes any
 * installed file picker, so each test starts from the same state. The tests cover the five sample
 * rows, how the title yields to its buttons at the console frame's width, the mapping from status
 * words to badges, and exports through a fake file picker.
 */
#include "fixtures/app_fixture.h"
#include "core/utils/app_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/main_content.h"
#include "core/widgets/notices/snackbar.h"
#include "checks/export_checks.h"
#include "fakes/fake_file_picker.h"
#include "features/orders/presentation/pages/orders_screen.h"
#include "features/orders/presentation/pages/orders_table.h"
#include "i18n/translations.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

class TestOrdersScreen : public QObject {
    Q_OBJECT
    AppFixture f;
    // Holds the export files for the whole test object; it is removed with its contents when the
    // object is destroyed.
    QTemporaryDir dir;

    OrdersScreen *open(AppLocale locale) {
        f.startSignedIn(AppFixture::Role::seller, MenuPage::yangiBuyurtmaBilanIshlash, locale);
        f.sidebar().setPage(MenuPage::yangiBuyurtmaBilanIshlash);
        f.settle();
        return f.menuPage<OrdersScreen>();
    }

private slots:
    void cleanup() {
        f.stop();
        f.consoleFrame = false;
        // Undoes FakeFilePicker::install from buttonsExportTheRows.
        FilePicker::setInstance(nullptr);
    }

    void fiveSampleRows() {
        OrdersScreen *page = open(AppLocale::en);
        QVERIFY(page);
        const QList<OrdersTableRow *> rows = page->findChildren<OrdersTableRow *>();
        QCOMPARE(rows.size(), 5);
        QStringList words;
        for (int i = 0; i < rows.size(); ++i) {
            // Positions count from 1 in the order findChildren returns the rows.
            QCOMPARE(rows[i]->position(), i + 1);
            // The "holati" field keeps the stored word; only the badge translates it, e.g. "Rad
            // etildi" gives the English label "Rejected".
            words.append(rows[i]->order().value(QStringLiteral("holati")));
        }
        QCOMPARE(words,
                 QStringList({"Rad etildi", "Qabul qilindi", "Rad etildi", "Qabul qilindi", "Rad etildi"}));
        QCOMPARE(orderStatusBadge(words[0]).label, QStringLiteral("Rejected"));
        QCOMPARE(orderStatusBadge(words[1]).label, QStringLiteral("Accepted"));
        QVERIFY(rows[1]->accessibleName().contains(QStringLiteral("Accepted")));
        // Fails the test if grabTo reports that the window picture could not be saved.
        QVERIFY(grabTo(f.window.get(), "orders_en"));

        // A click gives the press highlight and nothing else.
        QTest::mouseClick(rows[2], Qt::LeftButton);
        // The row count and the absent snackbar show that the click neither removes a row nor
        // reports anything.
        QCOMPARE(page->findChildren<OrdersTableRow *>().size(), 5);
        QVERIFY(!Snackbar::current(page));
    }

    // In the console's window at its least width the title gives way to its two buttons: cut with an
    // ellipsis, its whole text in its tool tip and for screen readers; the buttons keep their 160.
    void theTitleGivesWayToItsButtons() {
        f.consoleFrame = true;
        OrdersScreen *page = open(AppLocale::uz);
        QVERIFY(page);
        auto *title = page->findChild<QLabel *>(QStringLiteral("ordersTitle"));
        QVERIFY(title);
        // Polled, because the title is only cut once the layout has reached its final width.
        QTRY_VERIFY(title->text().endsWith(QChar(0x2026)));
        QCOMPARE(title->accessibleName(), t().orders.newOrders);
        QVERIFY(title->toolTip().contains(t().orders.newOrders));
        for (const char *name : {"ordersExcelButton", "ordersPdfButton"})
            QCOMPARE(page->findChild<QWidget *>(QString::fromLatin1(name))->width(), 160);
        // The title's right edge must lie left of the Excel button, so the two never overlap.
        QVERIFY(title->geometry().right() < page->findChild<QWidget *>(QStringLiteral("ordersExcelButton"))->x());
    }

    void badgeGroups_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("Qabul qilindi") << "Qabul qilindi"
                                       << "Accepted" << QColor(0x00, 0xC8, 0x53);
        // The Uzbek and the English word fall in the same group, with the same label and colour.
        QTest::newRow("Accepted") << "Accepted"
                                  << "Accepted" << QColor(0x00, 0xC8, 0x53);
        QTest::newRow("Rejected") << "Rejected"
                                  << "Rejected" << QColor(0xFF, 0x00, 0x00);
        QTest::newRow("Yangi") << "Yangi"
                               << "New" << QColor(0x00, 0xAD, 0xB5);
        // Matching is case-sensitive: an unknown word keeps itself as its label and takes
        // quietGrey.
        QTest::newRow("lower case") << "qabul qilindi"
                                    << "qabul qilindi" << AppColors::quietGrey;
    }
    void badgeGroups() {
        QFETCH(QString, word);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        // Set here because this test never calls open, which would otherwise set the locale.
        LocaleSettings::instance().setLocale(AppLocale::en);
        const OrderStatusBadge badge = orderStatusBadge(word);
        QCOMPARE(badge.label, label);
        QCOMPARE(badge.color, color);
    }

    // Both buttons hand the five rows, as stored, to the exports.
    void buttonsExportTheRows() {
        OrdersScreen *page = open(AppLocale::uz);
        QVERIFY(page);
        QVERIFY(grabTo(f.window.get(), "orders_uz"));
        FakeFilePicker *picker = FakeFilePicker::install();
        const QString xlsx = dir.filePath(QStringLiteral("b.xlsx"));
        const QString pdf = dir.filePath(QStringLiteral("b.pdf"));
        // Answers are handed out in call order: the Excel save gets xlsx, the PDF save gets pdf.
        picker->saveAnswers = {xlsx, pdf};
        clickButton(page->excelButton()->button());
        QTRY_VERIFY(Snackbar::current(page) && Snackbar::current(page)->kind() == Snackbar::Kind::success);
        const QList<QStringList> rows = ExportChecks::xlsxRows(ExportChecks::readXlsx(xlsx));
        // Six rows are one heading row plus the five orders; column 5 holds the stored status
        // word, not its translation.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[1].value(5), QStringLiteral("Rad etildi"));
        QCOMPARE(rows[2].value(5), QStringLiteral("Qabul qilindi"));

        clickButton(page->pdfButton()->button());
        // The snackbar text is the localized saved message followed directly by the chosen path.
        QTRY_COMPARE(Snackbar::current(page) ? Snackbar::current(page)->text() : QString(),
                     t().core.pdfSaved + pdf);
        QVERIFY(grabTo(f.window.get(), "orders_saved_uz"));
        QCOMPARE(picker->calls.size(), 2);
        // The second picker call is the PDF save, whose proposed name starts with "buyurtmalar_".
        QVERIFY(picker->calls[1].proposedName.startsWith(QStringLiteral("buyurtmalar_")));
    }
};

QTEST_MAIN(TestOrdersScreen)
#include "tst_orders_screen.moc"
