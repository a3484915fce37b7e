#include "core/services/keychain_credential_store.h"
#include "prefs_fixture.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QUuid>

namespace {
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &msg) {
    g_log.append(msg);
}

// A credential store whose writes finish only when the test lets them, to see the queue at work.
class SlowStore : public MemoryCredentialStore {
public:
    QCoro::Task<CredentialResult> write(QString key, QString value) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        co_return co_await MemoryCredentialStore::write(key, value);
    }
    QCoro::Task<CredentialResult> remove(QString key) override {
        co_return co_await MemoryCredentialStore::remove(key);
    }
    int delayMs = 30;
};
} // namespace

class TestPrefsService : public QObject {
    Q_OBJECT
    static SlowStore *openWithSlowStore() {
        resetPrefs();
        auto slow = std::make_unique<SlowStore>();
        SlowStore *store = slow.get();
        PrefsService::resetForTests();
        PrefsService::setCredentialStore(std::move(slow));
        QCoro::waitFor(PrefsService::init());
        return store;
    }

private slots:
    void init() { QCoreApplication::setOrganizationName("ZarnTest"); }

    void clearTokenKeepsLocaleAndRemovesInOrder() {
        auto *store = resetPrefs({{"session_id", "s"}, {"csrf_token", "c"}, {"access_token", "a"}},
                                 {{"user_id", "7"}, {"user_role", "seller"}, {"app_locale", "ru"}});
        QCoro::waitFor(PrefsService::clearToken());
        QCOMPARE(QCoro::waitFor(PrefsService::getLocale()), std::optional<QString>("ru"));
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getCsrfToken()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getAccessToken()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getUserId()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getRole()), std::nullopt);
        QVERIFY(store->values.isEmpty());
        QCOMPARE(store->log, QStringList({"remove session_id", "remove csrf_token", "remove access_token"}));
    }

    void nothingStoredReadsAsAbsentAndEmptyIsStored() {
        resetPrefs();
        QCOMPARE(QCoro::waitFor(PrefsService::getRole()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        QCoro::waitFor(PrefsService::saveAccessToken(QString()));
        QCOMPARE(QCoro::waitFor(PrefsService::getAccessToken()), std::optional<QString>(QString()));
    }

    void readSeesWriteBeforeStoreFinishes() {
        SlowStore *store = openWithSlowStore();

        auto write = PrefsService::saveToken("fresh");
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::optional<QString>("fresh"));
        QVERIFY(!store->values.contains("session_id"));
        QCoro::waitFor(std::move(write));
        QCOMPARE(store->values.value("session_id"), QStringLiteral("fresh"));
    }

    void clearIsNeverOvertakenByAnOlderWrite() {
        SlowStore *store = openWithSlowStore();

        // A cookie capture still being written when the session ends.
        auto capture = PrefsService::saveToken("from-cookie");
        auto clear = PrefsService::clearToken();
        QCoro::waitFor(std::move(clear));
        QCoro::waitFor(std::move(capture));
        QCoro::waitFor(PrefsService::flushForTests());
        QVERIFY(!store->values.contains("session_id"));
        QCOMPARE(store->log.first(), QStringLiteral("write session_id"));
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
    }

    void unavailableStoreWorksFromMemoryAndSaysSo() {
        auto *store = resetPrefs();
        store->available = false;
        g_log.clear();
        auto previous = qInstallMessageHandler(captureLog);
        QCoro::waitFor(PrefsService::saveToken("secret-session-value"));
        QCoro::waitFor(PrefsService::saveCsrfToken("secret-csrf-value"));
        qInstallMessageHandler(previous);
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::optional<QString>("secret-session-value"));
        QCOMPARE(g_log.filter("will not be remembered").size(), 1);
        QVERIFY(g_log.filter("secret-").isEmpty());
        // Nothing falls back to the plain settings file.
        QSettings s;
        QVERIFY(!s.contains("session_id"));
    }

    // Against the desktop's Secret Service (gnome-keyring in the test run's private D-Bus session).
    void realKeyringRoundTrip() {
        if (qEnvironmentVariable("ZARN_KEYRING_READY") != QLatin1String("1"))
            QSKIP("no private keyring session (run through scripts/test)");
        PrefsService::resetForTests();
        const QString service = "zarn-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefsService::setCredentialStore(std::make_unique<KeychainCredentialStore>(service));
        g_log.clear();
        auto previous = qInstallMessageHandler(captureLog);
        QCoro::waitFor(PrefsService::saveToken("keyring-session-4711"));
        QCoro::waitFor(PrefsService::saveAccessToken("keyring-access-4712"));
        QCoro::waitFor(PrefsService::saveRole("seller"));
        qInstallMessageHandler(previous);

        // A second run reads what the first one stored.
        PrefsService::resetForTests();
        PrefsService::setCredentialStore(std::make_unique<KeychainCredentialStore>(service));
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::optional<QString>("keyring-session-4711"));
        QCOMPARE(QCoro::waitFor(PrefsService::getAccessToken()),
                 std::optional<QString>("keyring-access-4712"));

        QSettings s;
        s.sync();
        QFile file(s.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.contains("seller"));
        QVERIFY(!contents.contains("keyring-"));
        QVERIFY(g_log.filter("keyring-").isEmpty());
        QVERIFY(g_log.filter("will not be remembered").isEmpty());

        QCoro::waitFor(PrefsService::clearToken());
        PrefsService::resetForTests();
        PrefsService::setCredentialStore(std::make_unique<KeychainCredentialStore>(service));
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestPrefsService)
#include "tst_prefs_service.moc"
