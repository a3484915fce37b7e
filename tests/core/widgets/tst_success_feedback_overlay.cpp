/*
 * Exercises the success overlay on a real main window whose root view is a navigator of label
 * pages, one per path. Each test shows the overlay for the navigator's current page and finds the
 * dialog by object name. It then checks the overlay's look, its own timer, early closing by a
 * click, and that closing never pops or replaces pages, even when the stack changed while it was
 * up. The app clock scale is set per test and put back to 1.0 in init and cleanup.
 */
#include "core/utils/app_clock.h"
#include "core/widgets/success_feedback_overlay.h"
#include "checks/test_pictures.h"

#include "core/router/navigator.h"
#include "core/utils/app_theme.h"
#include "main_window.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

// Searches by object name anywhere under the window, so the overlay is found whatever widget it is
// parented to.
QDialog *overlayOf(QWidget *window) {
    return window->findChild<QDialog *>(QStringLiteral("successFeedbackOverlay"));
}
} // namespace

class TestSuccessFeedbackOverlay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::apply(*qApp); }
    void init();
    void cleanup();

    void showsMessageOverDimmedWindow();
    void closesItselfAndTheCallingPageStays();
    void leavesAPagePushedMeanwhile();
    void clickOnBarrierClosesEarly();
    void callingPageGoneMeanwhile();

private:
    // Guarded pointers: they turn null when their object is destroyed, so cleanup can delete the
    // window without dangling references.
    QPointer<MainWindow> m_window;
    QPointer<Navigator> m_navigator;
};

void TestSuccessFeedbackOverlay::init() {
    AppClock::setScale(1.0);
    m_window = new MainWindow;
    // The page factory makes one label per path and names it by that path, so pages can be told
    // apart by object name.
    auto *navigator = new Navigator(
        [](const QString &path, const QVariantMap &) {
            auto *page = new QLabel(QStringLiteral("page ") + path);
            page->setObjectName(path);
            return page;
        },
        {});
    m_window->setRootView(navigator);
    m_navigator = navigator;
    // Every test starts with the single page "/a", which is why the tests expect a depth of 1.
    navigator->go(QStringLiteral("/a"));
    m_window->resize(900, 600);
    m_window->show();
    // The pixel checks and grabs below need the window to be on screen and painted.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestSuccessFeedbackOverlay::cleanup() {
    delete m_window;
    AppClock::setScale(1.0);
    // Runs pending deleteLater calls now, so objects left by one test do not live on into the
    // next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSuccessFeedbackOverlay::showsMessageOverDimmedWindow() {
    SuccessFeedbackOverlay::show(m_navigator->currentPage(), QStringLiteral("Product added!"));
    QDialog *dialog = overlayOf(m_window);
    QVERIFY(dialog && dialog->isVisible());
    // The overlay covers exactly the window's client area, in window coordinates.
    QCOMPARE(dialog->geometry(), m_window->rect());
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("successMessage"));
    QCOMPARE(message->text(), QStringLiteral("Product added!"));
    QCOMPARE(message->textFormat(), Qt::PlainText);
    auto *timer = dialog->findChild<QTimer *>(QStringLiteral("successFeedbackTimer"));
    QVERIFY(timer->isActive());
    // At clock scale 1.0 the overlay closes on its own child timer of 2000 ms.
    QCOMPARE(timer->interval(), 2000);
    // Once the check mark has grown in, look at it.
    QTest::qWait(700);
    const QImage shot = m_window->grab().toImage();
    // The corner shows the page under black at 54 %.
    const QColor corner = shot.pixelColor(3, 3);
    // Only the red and green channels are bounded, each below 0.6 times the given value; on
    // failure the pixel's colour name is printed.
    QVERIFY2(corner.red() < 0x2D * 0.6 && corner.green() < 0x3E * 0.6, qPrintable(corner.name()));
    // The middle of the check circle is teal or white.
    QWidget *check = dialog->findChild<QWidget *>(QStringLiteral("successCheck"));
    // Samples 8 px in from the check widget's left edge at half its height, mapped into window
    // coordinates because the shot is of the whole window.
    const QPoint edge = check->mapTo(m_window.data(), QPoint(8, check->height() / 2));
    QCOMPARE(shot.pixelColor(edge), QColor(0x00, 0xAD, 0xB5));
    grabTo(m_window, QStringLiteral("success_feedback_overlay"));
}

void TestSuccessFeedbackOverlay::closesItselfAndTheCallingPageStays() {
    // Scales the app clock down so the overlay's timed close comes within the QTRY wait below.
    AppClock::setScale(0.05);
    QPointer<QWidget> page = m_navigator->currentPage();
    SuccessFeedbackOverlay::show(page, QStringLiteral("Saved"));
    QPointer<QDialog> dialog = overlayOf(m_window);
    QVERIFY(dialog);
    // The QPointer goes null only once the dialog is destroyed, not when it is merely hidden.
    QTRY_VERIFY(!dialog);
    QVERIFY(page);
    // Closing must leave the stack as it was: still one page, and the same page object.
    QCOMPARE(m_navigator->depth(), 1);
    QCOMPARE(m_navigator->currentPage(), page.data());
}

void TestSuccessFeedbackOverlay::leavesAPagePushedMeanwhile() {
    AppClock::setScale(0.05);
    SuccessFeedbackOverlay::show(m_navigator->currentPage(), QStringLiteral("Saved"));
    QPointer<QDialog> dialog = overlayOf(m_window);
    // A page pushed while the overlay is up must survive the overlay's closing.
    m_navigator->push(QStringLiteral("/b"));
    QPointer<QWidget> pushed = m_navigator->currentPage();
    QTRY_VERIFY(!dialog);
    // Waits a little past the close in case anything reacts to it late; the pushed page must still
    // be on top.
    QTest::qWait(50);
    QCOMPARE(m_navigator->depth(), 2);
    QCOMPARE(m_navigator->currentPath(), QStringLiteral("/b"));
    QVERIFY(pushed);
}

void TestSuccessFeedbackOverlay::clickOnBarrierClosesEarly() {
    SuccessFeedbackOverlay::show(m_navigator->currentPage(), QStringLiteral("Saved"));
    QPointer<QDialog> dialog = overlayOf(m_window);
    // A click at (5, 5) lands on the dimmed barrier near the corner; at clock scale 1.0 the close
    // can only come from the click.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!dialog);
    // The click only closes the overlay; the page stack is untouched.
    QCOMPARE(m_navigator->depth(), 1);
}

void TestSuccessFeedbackOverlay::callingPageGoneMeanwhile() {
    // The root navigator's context of a page that is closing: the dialog stays on its own and goes.
    AppClock::setScale(0.05);
    m_navigator->push(QStringLiteral("/edit"));
    SuccessFeedbackOverlay::show(m_navigator->currentPage(), QStringLiteral("Updated"));
    QPointer<QDialog> dialog = overlayOf(m_window);
    // The calling page is popped while the overlay is still up; the overlay must still close on
    // its own.
    m_navigator->pop();
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_navigator->currentPath(), QStringLiteral("/a"));
    // A null page is accepted; the test only requires that the call returns.
    SuccessFeedbackOverlay::show(nullptr, QStringLiteral("nothing to show on"));
}

QTEST_MAIN(TestSuccessFeedbackOverlay)
#include "tst_success_feedback_overlay.moc"
