/*
 * Tests MessageHelper's two kinds of feedback inside a real MainWindow: short-lived notices
 * floating over the foot of the window, and a confirmation dialog whose answer is awaited as a
 * coroutine. init builds a fresh window for each test whose root view is a page holding a line
 * edit, shows it and waits until it is exposed and active, so geometry and focus checks are
 * meaningful. Notices and dialogs are found by object name and their text, timers and placement
 * inspected; cleanup deletes the window and runs pending deferred deletions so nothing carries
 * over.
 */
#include "core/utils/app_clock.h"
#include "core/utils/message_helper.h"
#include "checks/test_pictures.h"

#include "core/utils/app_theme.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "main_window.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// Returns an empty string when the notice is already gone or lacks its text label, so it can be
// called with a QPointer that has been cleared.
QString noticeText(QWidget *notice) {
    auto *label = notice ? notice->findChild<QLabel *>(QStringLiteral("messageNoticeText")) : nullptr;
    return label ? label->text() : QString();
}

// The notice's dismiss timer is a named child; its interval tells how long the notice stays.
QTimer *noticeTimer(QWidget *notice) {
    return notice->findChild<QTimer *>(QStringLiteral("messageNoticeTimer"));
}

// Runs the confirmation and keeps its answer once it arrives.
struct ConfirmRun {
    // Stays empty until the dialog has been answered; tests poll it with QTRY.
    std::optional<bool> answer;
    // The coroutine is kept in this member rather than discarded, for as long as the ConfirmRun
    // lives.
    QCoro::Task<> task;

    void start(QWidget *context, const QString &title = QStringLiteral("Sign out"),
               const QString &content = QStringLiteral("Do you really want to sign out?"),
               const QString &confirm = QStringLiteral("Yes, sign out")) {
        task = run(context, title, content, confirm);
    }

private:
    // The strings are taken by value because the coroutine suspends at co_await; references to
    // start's default arguments would dangle, since those temporaries end with the call in start.
    QCoro::Task<> run(QWidget *context, QString title, QString content, QString confirm) {
        answer = co_await MessageHelper::showConfirmDialog(context, title, content, confirm);
    }
};
} // namespace

class TestMessageHelper : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noticeShowsKindTextAndPlace();
    void noticeDurationsByKind();
    void errorAfterSuccessReplacesItAndStaysFourSeconds();
    void noticeOutlivesThePage();
    void noticeTextIsPlain();
    void hugeTextIsShownElided();
    void dragSidewaysDismisses();
    void shortDragSpringsBack();

    void confirmButtonGivesTrue();
    void noButtonAndEscapeGiveFalse();
    void clickOutsideGivesFalse();
    void clickOnTheCardKeepsItOpen();
    void contextDestroyedGivesFalse();
    void windowDestroyedGivesFalse();
    void tabStaysInsideTheDialog();

private:
    QPointer<MainWindow> m_window;
    QPointer<QWidget> m_page;
    QPointer<QLineEdit> m_pageField;
};

void TestMessageHelper::initTestCase() {
    AppTheme::apply(*qApp);
    LocaleSettings::instance().setLocale(AppLocale::en);
}

void TestMessageHelper::init() {
    // Real-time scale, so the timer intervals checked later are the unscaled 3000 and 4000 ms.
    AppClock::setScale(1.0);
    m_window = new MainWindow;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(page);
    m_pageField = new QLineEdit(page);
    layout->addWidget(m_pageField);
    layout->addStretch();
    // The page becomes the root view, while notices and dialogs are expected to be parented to the
    // window itself.
    m_window->setRootView(page);
    m_page = page;
    m_window->resize(900, 600);
    m_window->show();
    // Waiting for exposure and activation lets the keyboard and focus tests rely on the window
    // holding focus.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestMessageHelper::cleanup() {
    // m_window may already be null after windowDestroyedGivesFalse; deleting a null pointer does
    // nothing.
    delete m_window;
    AppClock::setScale(1.0);
    // Runs pending deferred deletions now, so objects scheduled for deletion during the test are
    // gone before the next init.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMessageHelper::noticeShowsKindTextAndPlace() {
    MessageHelper::showWarning(m_page, QStringLiteral("Fill in every field"));
    QWidget *notice = MessageHelper::currentNotice(m_page);
    QVERIFY(notice);
    QCOMPARE(notice->parentWidget(), m_window.data());
    QCOMPARE(notice->property("noticeKind").toString(), QStringLiteral("warning"));
    QCOMPARE(noticeText(notice), QStringLiteral("Fill in every field"));
    QVERIFY(notice->isVisible());
    // Floating at the foot, 16 from the sides and the bottom, above the page.
    QCOMPARE(notice->x(), 16);
    QCOMPARE(notice->width(), m_window->width() - 32);
    QCOMPARE(notice->geometry().bottom() + 1, m_window->height() - 16);
    // The point at the notice's centre must hit the notice or one of its children, which shows it
    // is drawn above the page.
    QCOMPARE(m_window->childAt(notice->geometry().center()) == notice ||
                 notice->isAncestorOf(m_window->childAt(notice->geometry().center())),
             true);
    // A warning notice's top edge, sampled 3 px down in the middle, is expected to have exactly
    // this colour.
    QCOMPARE(notice->grab().toImage().pixelColor(notice->width() / 2, 3), QColor(0xFF, 0x98, 0x00));
    grabTo(m_window, QStringLiteral("notice_warning_window"));

    // It follows the window's size.
    m_window->resize(1000, 700);
    // QTRY, because the notice may be repositioned only on a later event after the resize.
    QTRY_COMPARE(notice->width(), 1000 - 32);
    QCOMPARE(notice->geometry().bottom() + 1, 700 - 16);

    // A long text wraps instead of leaving the window.
    MessageHelper::showError(m_page, QString(400, u'w').replace(QRegularExpression(QStringLiteral("w{20}")),
                                                                QStringLiteral("wwwwwwwwwwwwwwwwwww ")));
    // The error replaces the warning, so the current notice is looked up again.
    notice = MessageHelper::currentNotice(m_page);
    // The text is 400 w's with every run of 20 turned into 19 and a space, giving 20 words that
    // can wrap; it must make the notice taller than 80 px yet keep it inside the window.
    QVERIFY(notice->height() > 80);
    QVERIFY(notice->geometry().bottom() < m_window->height());
    grabTo(notice, QStringLiteral("notice_error_long"));
    MessageHelper::showSuccess(m_page, QStringLiteral("Saved"));
    grabTo(MessageHelper::currentNotice(m_page), QStringLiteral("notice_success"));
    MessageHelper::showInfo(m_page, QStringLiteral("Nothing new"));
    grabTo(MessageHelper::currentNotice(m_page), QStringLiteral("notice_info"));
}

// At scale 1.0 an error's timer is 4000 ms and every other kind's 3000 ms; each call replaces the
// previous notice, so the timer found belongs to the newest one.
void TestMessageHelper::noticeDurationsByKind() {
    using Show = void (*)(QWidget *, const QString &);
    const QList<std::pair<Show, int>> kinds = {{&MessageHelper::showError, 4000},
                                               {&MessageHelper::showWarning, 3000},
                                               {&MessageHelper::showSuccess, 3000},
                                               {&MessageHelper::showInfo, 3000}};
    for (const auto &[show, ms] : kinds) {
        show(m_page, QStringLiteral("x"));
        QTimer *timer = noticeTimer(MessageHelper::currentNotice(m_page));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), ms);
    }
}

void TestMessageHelper::errorAfterSuccessReplacesItAndStaysFourSeconds() {
    AppClock::setScale(0.1); // 1 s of the notices' clock is 100 ms here
    MessageHelper::showSuccess(m_page, QStringLiteral("Saved"));
    QPointer<QWidget> success = MessageHelper::currentNotice(m_page);
    QVERIFY(success);
    // 100 ms is a third of the success notice's 300 ms, so it is still showing when the error
    // arrives.
    QTest::qWait(100);
    MessageHelper::showError(m_page, QStringLiteral("Failed"));
    QPointer<QWidget> error = MessageHelper::currentNotice(m_page);
    QVERIFY(error && error != success);
    // The replaced notice is hidden at once and deleted soon after, leaving a single notice child
    // in the window.
    QVERIFY(!success || success->isHidden());
    QTRY_VERIFY(!success);
    QCOMPARE(m_window->findChildren<QWidget *>(QStringLiteral("messageNotice")).size(), 1);
    QCOMPARE(noticeText(error), QStringLiteral("Failed"));
    QCOMPARE(noticeTimer(error)->interval(), 400);
    // The success notice's 3 s would be over by now; the error stays for its own 4 s.
    QTest::qWait(250);
    // The error has had 250 of its 400 ms, while 350 ms have passed since the success notice,
    // beyond its 300.
    QVERIFY(error && error->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!error, 2000);
    QVERIFY(!MessageHelper::currentNotice(m_page));
}

// Replacing the root view deletes the old page, yet the notice, parented to the window, stays on
// screen and currentNotice on the new page finds it through the shared window.
void TestMessageHelper::noticeOutlivesThePage() {
    MessageHelper::showInfo(m_page, QStringLiteral("Signed in"));
    QPointer<QWidget> notice = MessageHelper::currentNotice(m_page);
    auto *next = new QWidget;
    m_window->setRootView(next);
    QTRY_VERIFY(!m_page);
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(MessageHelper::currentNotice(next), notice.data());
}

void TestMessageHelper::noticeTextIsPlain() {
    MessageHelper::showError(m_page, QStringLiteral("<b>bold</b> %1"));
    auto *label =
        MessageHelper::currentNotice(m_page)->findChild<QLabel *>(QStringLiteral("messageNoticeText"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("<b>bold</b> %1"));
    MessageHelper::showError(m_page, QString());
    QCOMPARE(noticeText(MessageHelper::currentNotice(m_page)), QString());
    // No context, no window: nothing to show and nothing fails.
    MessageHelper::showError(nullptr, QStringLiteral("x"));
}

void TestMessageHelper::hugeTextIsShownElided() {
    // A server's 20 MB message: the first 1,000 characters and an ellipsis.
    const QString huge = QStringLiteral("Xato ") + QString(20 * 1024 * 1024, u'x');
    MessageHelper::showError(m_page, huge);
    const QString shown = noticeText(MessageHelper::currentNotice(m_page));
    // 1000 characters plus the single ellipsis character U+2026 make 1001.
    QCOMPARE(shown.size(), qsizetype(1001));
    QVERIFY(shown.startsWith(QStringLiteral("Xato xxx")));
    QCOMPARE(shown.back(), QChar(0x2026));
    // A character outside the basic plane is never cut in half.
    const QString emoji = QString(999, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail");
    QCOMPARE(MessageHelper::shownText(emoji), QString(999, u'a') + QChar(0x2026));
    // Text within the limit comes back unchanged, with no ellipsis.
    QCOMPARE(MessageHelper::shownText(QStringLiteral("short")), QStringLiteral("short"));
}

namespace {
// Simulates a horizontal mouse drag of dx pixels from the widget's centre: a press, four moves at
// quarter steps and a release, each sent straight to the widget. Every point is mapped from a
// global position because the widget can move while dragged, so its local coordinates change
// between events; moves name no button of their own but report the left one held.
void drag(QWidget *w, int dx) {
    const QPoint start(w->width() / 2, w->height() / 2);
    auto send = [w](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    const QPoint startGlobal = w->mapToGlobal(start);
    for (int step = 1; step <= 4; ++step) {
        // With dx = -400 the moves land at -100, -200, -300 and -400 px; integer division
        // truncates when dx is not a multiple of 4.
        const QPoint global = startGlobal + QPoint(dx * step / 4, 0);
        const QPoint local = w->mapFromGlobal(global);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    const QPoint global = startGlobal + QPoint(dx, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, w->mapFromGlobal(global), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
} // namespace

void TestMessageHelper::dragSidewaysDismisses() {
    MessageHelper::showSuccess(m_page, QStringLiteral("Saved"));
    QPointer<QWidget> notice = MessageHelper::currentNotice(m_page);
    // Half the notice's width to the left is enough to dismiss it; the notice is then deleted and
    // the page has no current notice.
    drag(notice, -notice->width() / 2);
    QTRY_VERIFY(!notice);
    QVERIFY(!MessageHelper::currentNotice(m_page));
}

void TestMessageHelper::shortDragSpringsBack() {
    MessageHelper::showSuccess(m_page, QStringLiteral("Saved"));
    QPointer<QWidget> notice = MessageHelper::currentNotice(m_page);
    // 40 px to the right is too short: the notice glides back to its 16 px margin and its dismiss
    // timer keeps running.
    drag(notice, 40);
    QTRY_COMPARE(notice->x(), 16);
    QVERIFY(notice->isVisible());
    QVERIFY(noticeTimer(notice)->isActive());
}

// The dialog is parented to the window and covers all of it; the answer stays empty until the
// confirm button is clicked, which resolves it to true and removes the dialog.
void TestMessageHelper::confirmButtonGivesTrue() {
    ConfirmRun run;
    run.start(m_page);
    auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("confirmDialog"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), m_window.data());
    QCOMPARE(dialog->geometry(), m_window->rect());
    auto *no = dialog->findChild<QPushButton *>(QStringLiteral("confirmDialogNo"));
    auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("confirmDialogConfirm"));
    // The No label comes from the translations of the current locale, set to English in
    // initTestCase.
    QCOMPARE(no->text(), t().core.no);
    QCOMPARE(yes->text(), QStringLiteral("Yes, sign out"));
    // "No" comes first, then the confirm button.
    QVERIFY(no->mapTo(dialog, QPoint()).x() < yes->mapTo(dialog, QPoint()).x());
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("confirmDialogTitle"));
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(title->text(), QStringLiteral("Sign out"));
    grabTo(m_window, QStringLiteral("confirm_dialog"));
    QVERIFY(!run.answer);
    QTest::mouseClick(yes, Qt::LeftButton);
    QTRY_VERIFY(run.answer.has_value());
    QCOMPARE(*run.answer, true);
    QTRY_VERIFY(!m_window->findChild<QDialog *>(QStringLiteral("confirmDialog")));
}

// Three ways of declining, each in its own scope so one ConfirmRun ends before the next starts:
// the No button, Escape, and Space on No after reaching it with Tab.
void TestMessageHelper::noButtonAndEscapeGiveFalse() {
    {
        ConfirmRun run;
        run.start(m_page);
        auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("confirmDialog"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmDialogNo")),
                          Qt::LeftButton);
        QTRY_VERIFY(run.answer.has_value());
        QCOMPARE(*run.answer, false);
    }
    // The first dialog has to be gone before the next opens, or findChild could return the old
    // one.
    QTRY_VERIFY(!m_window->findChild<QDialog *>(QStringLiteral("confirmDialog")));
    {
        ConfirmRun run;
        run.start(m_page);
        auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("confirmDialog"));
        // The keyboard is in the dialog at once: the escape key reaches it, not the page.
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(run.answer.has_value());
        QCOMPARE(*run.answer, false);
    }
    {
        // From the keyboard: Tab reaches "No" first.
        ConfirmRun run;
        run.start(m_page);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("confirmDialogNo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(run.answer.has_value());
        QCOMPARE(*run.answer, false);
    }
}

void TestMessageHelper::clickOutsideGivesFalse() {
    ConfirmRun run;
    run.start(m_page);
    auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("confirmDialog"));
    // (5, 5) lies on the dialog's full-window backdrop near the corner, outside the card, and
    // counts as a refusal.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(run.answer.has_value());
    QCOMPARE(*run.answer, false);
}

void TestMessageHelper::clickOnTheCardKeepsItOpen() {
    ConfirmRun run;
    run.start(m_page);
    auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("confirmDialog"));
    QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("confirmDialogCard"));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
    // A short wait gives any queued close a chance to happen before checking that none did.
    QTest::qWait(20);
    QVERIFY(!run.answer);
    QVERIFY(dialog->isVisible());
    // Answering with No ends the dialog before the test returns.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmDialogNo")), Qt::LeftButton);
    QTRY_VERIFY(run.answer.has_value());
}

void TestMessageHelper::contextDestroyedGivesFalse() {
    // The context is a page inside the window; the page goes while the question is open.
    ConfirmRun run;
    run.start(m_pageField);
    QPointer<QDialog> dialog = m_window->findChild<QDialog *>(QStringLiteral("confirmDialog"));
    // Deleting only the context, with the window still there, must both answer false and take the
    // dialog away.
    delete m_pageField;
    QTRY_VERIFY(run.answer.has_value());
    QCOMPARE(*run.answer, false);
    QTRY_VERIFY(!dialog);
}

void TestMessageHelper::windowDestroyedGivesFalse() {
    ConfirmRun run;
    run.start(m_page);
    // Deleting the window, the dialog's parent, answers an open question with false.
    delete m_window;
    QTRY_VERIFY(run.answer.has_value());
    QCOMPARE(*run.answer, false);
    // No window at all: the answer is false at once.
    ConfirmRun none;
    none.start(nullptr);
    QTRY_VERIFY(none.answer.has_value());
    QCOMPARE(*none.answer, false);
}

void TestMessageHelper::tabStaysInsideTheDialog() {
    ConfirmRun run;
    run.start(m_page);
    auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("confirmDialog"));
    // After each of five Tab presses focus must still be inside the dialog, never reaching the
    // page's line edit.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    }
    QVERIFY(!m_pageField->hasFocus());
    // Rejecting directly also produces an answer, which ends the coroutine before cleanup.
    dialog->reject();
    QTRY_VERIFY(run.answer.has_value());
}

// QTEST_MAIN rather than the GUI-less variant, since notices and dialogs are widgets and need a
// QApplication.
QTEST_MAIN(TestMessageHelper)
#include "tst_message_helper.moc"
