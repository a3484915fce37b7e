#pragma once

// Shared set-up of the sign-in page tests: the stand-in marketplace, fresh stores, the registry with the
// session state, and a router in a window of its own, as the running application has them.

#include "app_startup.h"
#include "core/providers/providers.h"
#include "core/router/app_router.h"
#include "core/services/api_service.h"
#include "core/utils/app_theme.h"
#include "core/utils/message_helper.h"
#include "core/widgets/auth_page_frame.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "i18n/locale_settings.h"
#include "prefs_fixture.h"
#include "standin_server.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

struct SignInFixture {
    std::unique_ptr<StandinServer> server;
    MemoryCredentialStore *store = nullptr;
    AuthProvider *auth = nullptr;
    std::unique_ptr<Providers> providers;
    std::unique_ptr<QWidget> window;
    Navigator *nav = nullptr;

    // A signed-out run on `location`, in `locale`; the pages' pauses run at a tenth of their length.
    void start(const QString &location = QStringLiteral("/login"), const QVariantMap &data = {},
               AppLocale locale = AppLocale::uz) {
        stop();
        static const bool themed = [] {
            AppTheme::apply(*qobject_cast<QApplication *>(QCoreApplication::instance())); // as the application looks
            return true;
        }();
        Q_UNUSED(themed);
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        ApiService::resetInstance(server->baseUrl());
        store = resetPrefs();
        LocaleSettings::instance().setLocale(locale);
        AuthPageFrame::setPauseScale(0.1);
        auth = &sharedSession();
        auth->setAuthenticated(false);
        providers = std::make_unique<Providers>();
        AppStartup::registerStateObjects(*providers, *auth);
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("testWindow"));
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = AppRouter::createRouter(*auth).release();
        layout->addWidget(nav);
        window->resize(1200, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (location != nav->currentPath())
            nav->go(location, data);
        settle();
    }

    void stop() {
        window.reset(); // the pages first, then the state they read
        nav = nullptr;
        providers.reset();
        server.reset();
        QTest::qWait(20); // calls cut off with the server end here, not in the next test
    }

    // The session state lives for the whole run, as in the application: an account call that a test
    // leaves running still has its state object when it ends.
    static AuthProvider &sharedSession() {
        static AuthProvider *session = new AuthProvider;
        return *session;
    }

    // Lets a page that was just opened lay itself out, as it would before the user can reach it.
    void settle() const {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    template <typename Page> Page *page() const { return qobject_cast<Page *>(nav->currentPage()); }
    QString path() const { return nav->currentPath(); }

    // The notice the window shows now: its kind ("error", "warning", "success", "info") and text.
    QString noticeKind() const {
        QWidget *notice = MessageHelper::currentNotice(window.get());
        return notice ? notice->property("noticeKind").toString() : QString();
    }
    QString noticeText() const {
        QWidget *notice = MessageHelper::currentNotice(window.get());
        if (!notice)
            return {};
        auto *label = notice->findChild<QLabel *>(QStringLiteral("messageNoticeText"));
        return label ? label->text() : QString();
    }
    void closeNotice() const {
        if (QWidget *notice = MessageHelper::currentNotice(window.get()))
            notice->hide();
    }

    // The account calls the service received, as their JSON bodies.
    QList<Json> bodiesTo(const QString &path) const {
        QList<Json> bodies;
        for (const StandinRequest &request : server->requestsTo(path))
            bodies.append(request.json());
        return bodies;
    }
};

// Types into a field as a user would: focus, then key clicks.
inline void typeInto(QWidget *field, const QString &text) {
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(field, text);
}

inline void replaceText(QLineEdit *field, const QString &text) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

inline void clickButton(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// Saves a picture of the widget into ZARN_TEST_OUTPUT when it is set.
inline void grabTo(QWidget *widget, const QString &name) {
    const QByteArray dir = qgetenv("ZARN_TEST_OUTPUT");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QTest::qWait(30); // pending layouts and paints first
    widget->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/") + name + QStringLiteral(".png"));
}
