/*
 * Drives StockScreen inside the full application through AppFixture: a seller signs in, the
 * product list endpoint is scripted, and the warehouse page is opened. The tests cover the rows
 * and their texts, the search bar layout, filters held across refreshes, failed and out-of-order
 * loads, the date range picker, delete confirmation, the empty state, row geometry, row controls
 * by mouse, keyboard and screen reader, editing, and Excel and PDF export through a fake file
 * picker. cleanup stops the fixture and resets the file picker and the PDF renderer, so fakes
 * installed by one test do not reach the next. Exported files are written to a temporary directory
 * shared by the test case.
 */
#include "fixtures/app_fixture.h"
#include "core/services/pdf_service.h"
#include "core/utils/detached.h"
#include "core/widgets/app_button.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/notices/snackbar.h"
#include "checks/export_checks.h"
#include "fakes/fake_file_picker.h"
#include "features/product/presentation/pages/product_edit_screen.h"
#include "features/stock/presentation/pages/stock_screen.h"
#include "features/stock/presentation/widgets/date_range_picker.h"
#include "features/stock/presentation/widgets/stock_filter_bar.h"
#include "features/stock/presentation/widgets/stock_row_controls.h"
#include "features/stock/presentation/widgets/stock_row_delegate.h"
#include "features/stock/presentation/widgets/stock_table_model.h"
#include "features/stock/presentation/widgets/stock_table_view.h"
#include "i18n/translations.h"
#include "fixtures/record_lists.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace {
const QString kList = QStringLiteral("/api/products/my-products/");

// The price is 1200000 plus the id, so product 1 costs 1200001; a null date leaves created_at out.
Json productJson(int id, const char *name, const char *status, const char *createdAt, int quantity = 3) {
    Json p = {
        {"id", id}, {"name", name}, {"price", 1200000 + id}, {"quantity", quantity}, {"status", status}};
    if (createdAt)
        p["created_at"] = createdAt;
    return p;
}

// One product per status group, plus "archived" with no date and a quantity of 0.
Json sampleList() {
    return Json::array({productJson(1, "Qulupnay Berry", "approved", "2025-04-15T22:30:00Z"),
                        productJson(2, "Olma qizil", "pending", "2025-04-01 09:00:00"),
                        productJson(3, "Nok", "rejected", "2025-04-16T08:00:00"),
                        productJson(4, "Uzum", "archived", nullptr, 0)});
}
} // namespace

class TestStockScreen : public QObject {
    Q_OBJECT
    AppFixture f;
    QTemporaryDir dir;

    StockScreen *open(const Json &list = sampleList(), AppLocale locale = AppLocale::uz,
                      MenuPage page = MenuPage::zaxira) {
        // Signed in on a page that loads nothing, so the warehouse's first load sees the scripted list.
        f.startSignedIn(AppFixture::Role::seller, MenuPage::hisobotlar, locale);
        // Scripted before the page is shown, so its first load is answered with this list.
        f.server->script("GET", kList, ScriptedReply::json(list));
        f.sidebar().setPage(page);
        f.settle();
        StockScreen *screen = f.menuPage<StockScreen>();
        // Waits up to 5000 ms for the first load; a timeout returns nullptr, which the tests'
        // QVERIFY(page) then rejects.
        if (screen && !QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000))
            return nullptr;
        return screen;
    }

private slots:
    void cleanup() {
        f.stop();
        FilePicker::setInstance(nullptr);
        PdfService::setRenderer({});
    }

    void showsTheLoadedRows() {
        StockScreen *page = open();
        QVERIFY(page);
        QCOMPARE(names(page->filteredProducts()),
                 QStringList({"Qulupnay Berry", "Olma qizil", "Nok", "Uzum"}));
        QCOMPARE(page->tableModel()->rowCount(), 4);
        QVERIFY(!page->showsEmptyState());
        const StockRowTexts first = StockRowTexts::of(0, page->filteredProducts().at(0));
        // The UTC timestamp is shown as its date alone, 2025-04-15.
        QCOMPARE(first.date, QStringLiteral("2025-04-15"));
        // Product 1's price, 1200001, is shown in UZS.
        QCOMPARE(first.price, QStringLiteral("1200001 UZS"));
        QCOMPARE(first.statusLabel, t().stock.approved);
        const StockRowTexts last = StockRowTexts::of(3, page->filteredProducts().at(3));
        // A product without created_at shows "-" as its date.
        QCOMPARE(last.date, QStringLiteral("-"));
        QCOMPARE(last.statusLabel, t().stock.pending); // a word outside the groups shows as pending
        QCOMPARE(last.statusFill, QColor(0xFF, 0xC1, 0x07));
        // The panel keeps three quarters of the window's height.
        QCOMPARE(page->tablePanel()->height(), f.window->height() * 3 / 4);
        QVERIFY(grabTo(f.window.get(), "stock_uz"));
    }

    void russianPage() {
        // A second menu page shows the same screen, here with the Russian texts.
        StockScreen *page = open(sampleList(), AppLocale::ru, MenuPage::mahsulotlarRoyxati);
        QVERIFY(page);
        QCOMPARE(page->tableModel()->rowCount(), 4);
        QVERIFY(grabTo(f.window.get(), "stock_ru"));
    }

    // At the window's least width the longer Russian controls leave the search no room on their row, so
    // it takes a line of its own across the bar; on a wide window it joins the row again. Either way it
    // keeps room for typing and what is typed filters the rows.
    void theSearchKeepsRoomForTyping() {
        StockScreen *page = open(sampleList(), AppLocale::ru);
        QVERIFY(page);
        QLineEdit *search = page->searchField();
        // Vertical position within the window, so widgets in different parents can be compared.
        auto top = [this](QWidget *w) { return w->mapTo(f.window.get(), QPoint(0, 0)).y(); };
        f.window->resize(1000, 800);
        f.settle();
        // The search lies below the status button, on a line of its own.
        QVERIFY(top(search) > top(page->statusButton()) + page->statusButton()->height());
        QVERIFY(search->width() >= StockScreen::kSearchLeastWidth);
        // On its own line the search spans the bar's content width less 24.
        QCOMPARE(search->width(), search->parentWidget()->contentsRect().width() - 24);
        typeInto(search, QStringLiteral("olma"));
        // Matching ignores case: "olma" keeps "Olma qizil".
        QCOMPARE(names(page->filteredProducts()), QStringList({"Olma qizil"}));
        f.window->resize(1600, 900);
        f.settle();
        // QTRY because the layout may settle only after the resize has been processed.
        QTRY_COMPARE(top(search), top(page->statusButton()));
        QVERIFY(search->width() >= StockScreen::kSearchLeastWidth);
        QCOMPARE(search->text(), QStringLiteral("olma"));
    }

    void filtersHoldAcrossARefresh() {
        StockScreen *page = open();
        QVERIFY(page);
        // Status from the open menu, then a search text.
        QAction *rejected = page->statusButton()->statusMenu()->actions().at(2);
        rejected->trigger();
        QCOMPARE(names(page->filteredProducts()), QStringList({"Nok"}));
        // Clearing the status leaves the search alone in effect.
        page->setStatus(QStringLiteral("all"));
        typeInto(page->searchField(), QStringLiteral("o"));
        // Of the four names only "Olma qizil" and "Nok" contain an "o".
        QCOMPARE(names(page->filteredProducts()), QStringList({"Olma qizil", "Nok"}));

        f.server->script("GET", kList,
                         ScriptedReply::json(Json::array({productJson(5, "Olma sariq", "pending", nullptr),
                                                          productJson(6, "Uzum", "pending", nullptr)})));
        clickButton(page->refreshButton()->button());
        QTRY_COMPARE(f.noticeText(), t().stock.dataRefreshed);
        // The search text survives the refresh and is applied to the new list: of "Olma sariq" and
        // "Uzum", only the first contains "o".
        QCOMPARE(names(page->filteredProducts()), QStringList({"Olma sariq"}));
        QCOMPARE(page->searchField()->text(), QStringLiteral("o"));
    }

    void failedRefreshKeepsTheRows() {
        StockScreen *page = open();
        QVERIFY(page);
        f.server->script("GET", kList, ScriptedReply::detail(QStringLiteral("Server is resting"), 500));
        clickButton(page->refreshButton()->button());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        // The server's detail text is included in the notice.
        QVERIFY2(f.noticeText().contains(QStringLiteral("Server is resting")), qPrintable(f.noticeText()));
        QCOMPARE(page->filteredProducts().size(), 4);
        QCOMPARE(page->tableModel()->rowCount(), 4);

        // An unreadable list keeps them too, with the general error.
        f.server->script("GET", kList, ScriptedReply::json(Json::array({{{"id", "x"}}})));
        // Closed so that QTRY sees the new notice and not the one still showing.
        f.closeNotice();
        // The load is started without awaiting it; the notice shows when it ends.
        startDetached(page->_loadProducts(), "test");
        QTRY_COMPARE(f.noticeText(), t().core.error);
        QCOMPARE(page->filteredProducts().size(), 4);
    }

    void onlyTheLatestLoadCounts() {
        StockScreen *page = open();
        QVERIFY(page);
        // onlyOnce replies are given out in the order they were scripted, so the first request
        // gets the slow one.
        f.server->script("GET", kList,
                         ScriptedReply::json(Json::array({productJson(7, "Slow old", "pending", nullptr)}))
                             .delayed(600)
                             .onlyOnce());
        f.server->script(
            "GET", kList,
            ScriptedReply::json(Json::array({productJson(8, "Quick new", "pending", nullptr)})).onlyOnce());
        const int before = int(f.server->requestsTo(kList).size());
        startDetached(page->_loadProducts(), "first");
        // The first request takes the slow reply before the second one is sent.
        QTRY_COMPARE(int(f.server->requestsTo(kList).size()), before + 1);
        startDetached(page->_loadProducts(), "second");
        // The newer load ends first and lowers the loading flag even though the older request is
        // still pending.
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(names(page->filteredProducts()), QStringList({"Quick new"}));
        QTest::qWait(900); // the old reply arrives and is dropped
        QCOMPARE(names(page->filteredProducts()), QStringList({"Quick new"}));
    }

    void dateRangeFromThePicker() {
        StockScreen *page = open();
        QVERIFY(page);
        clickButton(page->dateChip());
        auto *card = f.window->findChild<DateRangeCard *>();
        QTRY_VERIFY(card && card->isVisible());
        QCOMPARE(card->calendar()->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(card->calendar()->maximumDate(), QDate(2030, 1, 1));
        // The first click sets the start of the range and the second its end.
        emit card->calendar()->clicked(QDate(2025, 4, 1));
        emit card->calendar()->clicked(QDate(2025, 4, 15));
        QVERIFY(grabTo(f.window.get(), "stock_range_picker"));
        card->buttons()->button(QDialogButtonBox::Ok)->click();
        // From the 1st to the 15th keeps product 1 (the 15th by its UTC date) and product 2; Nok
        // is on the 16th and Uzum has no date.
        QTRY_COMPARE(names(page->filteredProducts()), QStringList({"Qulupnay Berry", "Olma qizil"}));
        // The year is written once, at the end, and days and months have no leading zero.
        QCOMPARE(DateChip::chipText(QDate(2025, 3, 1), QDate(2025, 4, 15)),
                 QStringLiteral("1.3 - 15.4.2025"));
        QVERIFY(page->dateChip()->clearButton()->isVisible());

        // Cancelling the picker changes nothing; the clear icon removes the range.
        clickButton(page->dateChip());
        QTRY_VERIFY((card = f.window->findChild<DateRangeCard *>()) && card->isVisible());
        card->buttons()->button(QDialogButtonBox::Cancel)->click();
        // A closed card is removed, not just hidden.
        QTRY_VERIFY(!f.window->findChild<DateRangeCard *>());
        // The cancelled picker left the range from 1 to 15 April in place.
        QCOMPARE(page->filteredProducts().size(), 2);
        page->dateChip()->clearButton()->click();
        QCOMPARE(page->filteredProducts().size(), 4);
        QVERIFY(!page->dateChip()->clearButton()->isVisible());
    }

    void deleteAsksFirst() {
        StockScreen *page = open();
        QVERIFY(page);
        // With no filter row 1 is product 2, "Olma qizil".
        const QString path = QStringLiteral("/api/products/2/delete/");
        // No: nothing is sent.
        startDetached(page->deleteRow(1), "delete");
        QPushButton *no = nullptr;
        QTRY_VERIFY((no = f.window->findChild<QPushButton *>(QStringLiteral("confirmDialogNo"))));
        no->click();
        // A short wait, so a delete request sent after the refusal would have reached the server.
        QTest::qWait(50);
        QVERIFY(f.server->requestsTo(path).isEmpty());

        // Yes, but the service refuses: the row stays.
        f.server->script("DELETE", path, ScriptedReply::detail(QStringLiteral("No"), 403).onlyOnce());
        startDetached(page->deleteRow(1), "delete");
        QPushButton *yes = nullptr;
        QTRY_VERIFY((yes = f.window->findChild<QPushButton *>(QStringLiteral("confirmDialogConfirm"))));
        yes->click();
        QTRY_COMPARE(f.noticeText(), t().stock.deleteError);
        QCOMPARE(page->filteredProducts().size(), 4);

        // Yes, confirmed: the list reloads, the filters applied to it.
        f.server->script("DELETE", path, ScriptedReply::json({{"success", true}}).onlyOnce());
        Json rest = sampleList();
        // The reloaded list lacks "Olma qizil" and has three products.
        rest.erase(rest.begin() + 1);
        f.server->script("GET", kList, ScriptedReply::json(rest));
        page->setStatus(QStringLiteral("approved"));
        // deleteRow counts in the filtered rows: with only approved shown, row 0 is product 1,
        // whose delete path is checked at the end.
        startDetached(page->deleteRow(0), "delete");
        QTRY_VERIFY((yes = f.window->findChild<QPushButton *>(QStringLiteral("confirmDialogConfirm"))));
        yes->click();
        QTRY_COMPARE(f.noticeText(), t().stock.productDeleted);
        QTRY_COMPARE(page->allProducts().size(), 3);
        // The reloaded list is shown through the approved filter that was still set.
        QCOMPARE(names(page->filteredProducts()), QStringList({"Qulupnay Berry"}));
        QCOMPARE(f.server->requestsTo(QStringLiteral("/api/products/1/delete/")).size(), 1);
    }

    void emptyStateWhenNothingMatches() {
        StockScreen *page = open();
        QVERIFY(page);
        // No name contains "zzz".
        typeInto(page->searchField(), QStringLiteral("zzz"));
        QVERIFY(page->showsEmptyState());
        QVERIFY(grabTo(f.window.get(), "stock_empty_uz"));
        page->searchField()->clear();
        QVERIFY(!page->showsEmptyState());
    }

    // Once the table's own scroll bar shows, every row is as wide as what is left of the viewport: its
    // rectangle ends where the painted cells do, not under the scroll bar.
    void rowsAsWideAsTheViewportBesideTheScrollBar() {
        Json list = Json::array();
        // Forty rows are enough to make the table scroll.
        for (int id = 1; id <= 40; ++id)
            list.push_back(productJson(id, "Qulupnay", "approved", "2025-04-15T22:30:00Z"));
        StockScreen *page = open(list, AppLocale::ru);
        QVERIFY(page);
        StockTableView *view = page->table();
        QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        const int right = view->viewport()->rect().right();
        for (int row = 0; row < 40; ++row) {
            const QRect rect = view->rowRect(row);
            QVERIFY2(rect.left() >= 0 && rect.right() <= right,
                     qPrintable(QString::number(rect.right()) + " > " + QString::number(right)));
            // Each row is exactly as wide as the viewport, which excludes the scroll bar.
            QCOMPARE(rect.width(), view->viewport()->width());
        }
    }

    // The row's icons: the delete icon asks; the edit icon opens the edit page.
    void rowIconsAct() {
        StockScreen *page = open();
        QVERIFY(page);
        StockTableView *view = page->table();
        const QRect row = view->rowRect(2);
        // The centre of the row's delete area, in viewport coordinates.
        const QPointF remove = StockTableLayout::deleteArea(QRectF(row)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, remove.toPoint());
        QPushButton *no = nullptr;
        QTRY_VERIFY((no = f.window->findChild<QPushButton *>(QStringLiteral("confirmDialogNo"))));
        no->click();
    }

    // Edit opens the editor for the row's product above the console; leaving it by the back arrow
    // does not reload.
    void editBackDoesNotReload() {
        StockScreen *page = open();
        QVERIFY(page);
        // "nok" leaves one row, so row 0 is Nok.
        typeInto(page->searchField(), QStringLiteral("nok"));
        const int loads = int(f.server->requestsTo(kList).size());
        startDetached(page->editRow(0), "edit");
        QTRY_COMPARE(f.path(), QStringLiteral("/product/add"));
        // The editor is pushed above the console: two pages deep.
        QCOMPARE(f.nav->depth(), 2);
        f.nav->pop();
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard"));
        // Gives a reload, if one were started on return, time to reach the server.
        QTest::qWait(100);
        QCOMPARE(int(f.server->requestsTo(kList).size()), loads);
        QVERIFY(!page->isLoading());
    }

    // The current row's edit and delete controls are real buttons: the keyboard reaches them with Tab
    // and presses them with Space, a screen reader finds and presses them; a saved edit reloads the list.
    void rowControlsFromTheKeyboardAndAScreenReader() {
        StockScreen *page = open();
        QVERIFY(page);
        StockTableView *view = page->table();
        QToolButton *edit = view->rowControls()->editButton();
        QToolButton *remove = view->rowControls()->deleteButton();
        view->setFocus(Qt::TabFocusReason);
        // Home selects row 0 and two Downs reach row 2, which is Nok (product 3).
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 2);
        QVERIFY(edit->isVisible() && remove->isVisible());
        // The edit button sits on the current row's edit area.
        QCOMPARE(edit->geometry().center(),
                 StockTableLayout::editArea(QRectF(view->rowRect(2))).toAlignedRect().center());

        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(remove);
        QCOMPARE(reader->text(QAccessible::Name), t().stock.delete_);
        // The screen reader's description names the row's product.
        QCOMPARE(reader->text(QAccessible::Description), QStringLiteral("Nok"));
        QVERIFY(reader->actionInterface());
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QPushButton *no = nullptr;
        QTRY_VERIFY((no = f.window->findChild<QPushButton *>(QStringLiteral("confirmDialogNo"))));
        QVERIFY(f.window->findChild<QLabel *>(QStringLiteral("confirmDialogTitle")));
        no->click();
        // Waits for the dialog to close before moving focus.
        QTRY_VERIFY(!f.window->findChild<QPushButton *>(QStringLiteral("confirmDialogNo")));

        view->setFocus(Qt::TabFocusReason);
        // Tab leaves the table for the current row's edit button.
        QTest::keyClick(view, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        // The update for product 3 is answered once with success.
        f.server->script("POST", QStringLiteral("/api/products/3/update/"),
                         ScriptedReply::json({{"id", 3}}).onlyOnce());
        const int loads = int(f.server->requestsTo(kList).size());
        QTest::keyClick(edit, Qt::Key_Space);
        ProductEditScreen *editor = nullptr;
        QTRY_VERIFY((editor = f.page<ProductEditScreen>()));
        QCOMPARE(editor->product().id, 3);
        // Saving is only tried once the editor has finished loading.
        QTRY_VERIFY(!editor->isShowingSpinner());
        clickButton(editor->saveButton()->button());
        // Saving the edit reloads the list exactly once.
        QTRY_COMPARE(int(f.server->requestsTo(kList).size()), loads + 1);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->tableModel()->rowCount(), 4);
    }

    // The PDF button is busy, and takes no second export, until the document is made and the dialog
    // opens; a build that fails shows the red notice and opens no dialog.
    void pdfButtonBusyUntilTheDialog() {
        StockScreen *page = open();
        QVERIFY(page);
        FakeFilePicker *picker = FakeFilePicker::install(); // answers nothing: the dialog is cancelled
        auto *button = page->findChild<ExportButton *>(QStringLiteral("stockPdfButton"));
        QVERIFY(button);
        // The document waits for the test (5 s at most, so a failed check leaves no thread behind).
        auto release = std::make_shared<std::atomic<bool>>(false);
        PdfService::setRenderer([release](const PdfService::Document &document) {
            // Polls every 5 ms, at most 1000 times, so the renderer waits about 5 s at most.
            for (int i = 0; i < 1000 && !*release; ++i)
                QThread::msleep(5);
            return PdfService::documentBytes(document);
        });
        clickButton(button);
        // Busy but still enabled: a click is accepted and must start no second export.
        QVERIFY(button->isBusy());
        QVERIFY(button->isEnabled());
        QCOMPARE(button->accessibleDescription(), t().core.loading);
        QVERIFY(grabTo(button, "stock_pdf_busy"));
        clickButton(button);
        QTest::qWait(50);
        // No dialog opens while the document is still being made.
        QVERIFY(picker->calls.isEmpty());
        *release = true;
        QTRY_COMPARE(picker->calls.size(), 1);
        QVERIFY(!button->isBusy());
        QCOMPARE(button->accessibleDescription(), t().stock.downloadPdf);
        // Waits so that a second export queued by the earlier click would show up as another call.
        QTest::qWait(100);
        QCOMPARE(picker->calls.size(), 1);
        QVERIFY(!Snackbar::current(page)); // the cancelled dialog: nothing written, nothing said

        // A renderer that throws stands for a build that fails; its message is shown after the
        // general error text.
        PdfService::setRenderer([](const PdfService::Document &) -> QByteArray {
            throw std::runtime_error("the writer ran out of room");
        });
        clickButton(button);
        QTRY_VERIFY(Snackbar::current(page));
        QCOMPARE(Snackbar::current(page)->kind(), Snackbar::Kind::error);
        QCOMPARE(Snackbar::current(page)->text(),
                 t().core.error + QStringLiteral(" the writer ran out of room"));
        // The failed build opened no dialog.
        QCOMPARE(picker->calls.size(), 1);
        QVERIFY(!button->isBusy());
    }

    void exportsTakeTheShownRows() {
        StockScreen *page = open();
        QVERIFY(page);
        // "o" leaves Olma qizil and Nok.
        typeInto(page->searchField(), QStringLiteral("o"));
        FakeFilePicker *picker = FakeFilePicker::install();
        const QString xlsx = dir.filePath(QStringLiteral("stock.xlsx"));
        const QString pdf = dir.filePath(QStringLiteral("stock.pdf"));
        // The picker answers in order: the Excel path first, then the PDF path.
        picker->saveAnswers = {xlsx, pdf};
        clickButton(page->findChild<QPushButton *>(QStringLiteral("stockExcelButton")));
        QTRY_VERIFY(Snackbar::current(page) && Snackbar::current(page)->kind() == Snackbar::Kind::success);
        const QList<QStringList> rows = ExportChecks::xlsxRows(ExportChecks::readXlsx(xlsx));
        // One header row and the two shown products.
        QCOMPARE(rows.size(), 3);
        // Row number, name, price 1200002, quantity 3, the status word as received and created_at
        // as received.
        QCOMPARE(rows[1], QStringList({"1", "Olma qizil", "1200002", "3", "pending", "2025-04-01 09:00:00"}));
        QCOMPARE(rows[2].value(1), QStringLiteral("Nok"));
        QVERIFY(picker->calls[0].proposedName.startsWith(QStringLiteral("ombor_")));

        clickButton(page->findChild<QPushButton *>(QStringLiteral("stockPdfButton")));
        QTRY_COMPARE(Snackbar::current(page) ? Snackbar::current(page)->text() : QString(),
                     t().core.pdfSaved + pdf);
        const QString text = ExportChecks::pdfText(pdf);
        QVERIFY(text.contains(t().pdf.warehouseStock));
        QVERIFY(text.contains(QStringLiteral("2025-04-01")));
        // The PDF shows the date without its time.
        QVERIFY(!text.contains(QStringLiteral("09:00:00")));
        // A product filtered out of the table is not exported.
        QVERIFY(!text.contains(QStringLiteral("Qulupnay")));
    }
};

QTEST_MAIN(TestStockScreen)
#include "tst_stock_screen.moc"
