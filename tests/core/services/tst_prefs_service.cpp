/*
 * Tests PrefsService, which keeps session, CSRF and access tokens in a replaceable credential
 * store and other values such as role and locale in QSettings. Stub stores built on
 * MemoryCredentialStore delay, throw or refuse, and the tests use them to show several things.
 * Reads see a write from memory before the store finishes. Store operations keep their order, so a
 * clear is never overtaken. Failures are logged once without secret values. drain waits no longer
 * than its limit. Each test resets the service in the order resetPrefs or resetForTests, then
 * setCredentialStore, then an awaited init. The last test runs the same calls against the desktop
 * keyring.
 */
#include "core/services/keychain_credential_store.h"
#include "core/utils/detached.h"
#include "checks/log_capture.h"
#include "fixtures/prefs_fixture.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QUuid>
#include <stdexcept>

namespace {
// A credential store whose writes finish only when the test lets them, to see the queue at work.
class SlowStore : public MemoryCredentialStore {
public:
    // The delay comes before passing the write on, so the value reaches the store's values only
    // after delayMs. Removals pass through at once, so any ordering between a write and a later
    // removal must come from the service's queue.
    QCoro::Task<CredentialResult> write(QString key, QString value) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        co_return co_await MemoryCredentialStore::write(key, value);
    }
    QCoro::Task<CredentialResult> remove(QString key) override {
        co_return co_await MemoryCredentialStore::remove(key);
    }
    // Read at the start of each write, so changing it affects only writes started afterwards.
    int delayMs = 30;
};

// A store whose next operation throws instead of answering.
class ThrowingStore : public MemoryCredentialStore {
public:
    QCoro::Task<CredentialResult> write(QString key, QString value) override {
        // The flag is cleared before throwing, so only the first write fails and the next one
        // reaches the store, which the queue test relies on.
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("store fell over");
        }
        co_return co_await MemoryCredentialStore::write(key, value);
    }
    bool throwNext = true;
};

// A store that refuses every write and removal with a reason of its own making (not a literal).
class RefusingStore : public MemoryCredentialStore {
public:
    QCoro::Task<CredentialResult> write(QString key, QString) override {
        // The reason is built from the key at run time. A log line containing "refused session_id"
        // must therefore carry the store's own message.
        co_return CredentialResult{false, std::nullopt, QStringLiteral("refused ") + key};
    }
    QCoro::Task<CredentialResult> remove(QString key) override {
        co_return CredentialResult{false, std::nullopt, QStringLiteral("refused ") + key};
    }
};
} // namespace

class TestPrefsService : public QObject {
    Q_OBJECT
    static SlowStore *openWithSlowStore() {
        resetPrefs();
        auto slow = std::make_unique<SlowStore>();
        // The raw pointer stays usable while the service keeps the store moved into it, that is,
        // until the next reset or setCredentialStore.
        SlowStore *store = slow.get();
        PrefsService::resetForTests();
        PrefsService::setCredentialStore(std::move(slow));
        QCoro::waitFor(PrefsService::init());
        return store;
    }

private slots:
    // Set before every test so QSettings reads and writes the test organisation's file, not the
    // application's.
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
        // The three secrets are removed from the store in this order. User id and role are cleared
        // too, while the locale "ru" survives.
        QCOMPARE(store->log, QStringList({"remove session_id", "remove csrf_token", "remove access_token"}));
    }

    void nothingStoredReadsAsAbsentAndEmptyIsStored() {
        resetPrefs();
        QCOMPARE(QCoro::waitFor(PrefsService::getRole()), std::nullopt);
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
        QCoro::waitFor(PrefsService::saveAccessToken(QString()));
        // Nothing stored reads as nullopt, but a saved empty string reads back as a present empty
        // value, so absence and emptiness stay distinct.
        QCOMPARE(QCoro::waitFor(PrefsService::getAccessToken()), std::optional<QString>(QString()));
    }

    void readSeesWriteBeforeStoreFinishes() {
        SlowStore *store = openWithSlowStore();

        // Not awaited yet: the write is still sleeping in SlowStore when the read below answers
        // from memory.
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
        // The store saw the write first and the removal after it, so the final state holds no
        // session even though the removal has no delay.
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
        // Two saves while the store is unavailable give one warning, and no log line contains
        // either secret value.
        QCOMPARE(g_log.filter("will not be remembered").size(), 1);
        QVERIFY(g_log.filter("secret-").isEmpty());
        // Nothing falls back to the plain settings file.
        QSettings s;
        // Tokens stay in memory only; none of them is written to the plain settings file instead.
        QVERIFY(!s.contains("session_id"));
    }

    // A write and a removal that the store refuses: the run goes on from memory and says so once.
    void refusedWritesAreReportedOnce() {
        resetPrefs();
        PrefsService::resetForTests();
        PrefsService::setCredentialStore(std::make_unique<RefusingStore>());
        QCoro::waitFor(PrefsService::init());
        g_log.clear();
        auto previous = qInstallMessageHandler(captureLog);
        QCoro::waitFor(PrefsService::saveToken("kept-in-memory"));
        QCoro::waitFor(PrefsService::removeToken());
        QCoro::waitFor(PrefsService::saveCsrfToken("next"));
        qInstallMessageHandler(previous);
        // The token is refused twice, once on save and once on removal, yet the refusal is logged
        // once; the CSRF token is still readable from memory.
        QCOMPARE(g_log.filter("refused session_id").size(), 1);
        QCOMPARE(QCoro::waitFor(PrefsService::getCsrfToken()), std::optional<QString>("next"));
    }

    void failingStoreOperationDoesNotStallTheQueue() {
        resetPrefs();
        auto throwing = std::make_unique<ThrowingStore>();
        ThrowingStore *store = throwing.get();
        PrefsService::resetForTests();
        PrefsService::setCredentialStore(std::move(throwing));
        QCoro::waitFor(PrefsService::init());
        auto previous = qInstallMessageHandler(captureLog);
        // The thrown error may come back out of waitFor; catching it lets the test go on to show
        // that the next queued write is not blocked.
        try {
            QCoro::waitFor(PrefsService::saveToken("lost"));
        } catch (const std::exception &) {
        }
        qInstallMessageHandler(previous);
        QCoro::waitFor(PrefsService::saveCsrfToken("next"));
        QCOMPARE(store->values.value("csrf_token"), QStringLiteral("next"));
        // Waiting for the queue with a limit leaves nothing pending for the next test.
        QCoro::waitFor(PrefsService::drain(std::chrono::milliseconds(500)));
    }

    void drainWaitsForTheQueueAtMostItsLimit() {
        SlowStore *store = openWithSlowStore();
        store->delayMs = 100;
        startDetached(PrefsService::saveToken("at-quit"), "write");
        // With a 100 ms delay the write finishes well inside the 2000 ms limit.
        QCoro::waitFor(PrefsService::drain(std::chrono::milliseconds(2000)));
        QCOMPARE(store->values.value("session_id"), QStringLiteral("at-quit"));

        store->delayMs = 5000;
        startDetached(PrefsService::saveToken("never"), "write");
        QElapsedTimer clock;
        clock.start();
        // With a 5000 ms delay, draining with a 200 ms limit must return long before the write
        // would finish.
        QCoro::waitFor(PrefsService::drain(std::chrono::milliseconds(200)));
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(!store->values.contains("never"));
    }

    // Against the desktop's Secret Service (gnome-keyring in the test run's private D-Bus session).
    void realKeyringRoundTrip() {
        // Without the private keyring session the test is skipped, unless the run says a keyring
        // is required, in which case it fails.
        if (qEnvironmentVariable("ZARN_KEYRING_READY") != QLatin1String("1")) {
            // scripts/test promises a keyring: there its absence is a failure, not a skip.
            if (qEnvironmentVariable("ZARN_REQUIRE_KEYRING") == QLatin1String("1"))
                QFAIL("the private keyring session did not start");
            QSKIP("no private keyring session (run through scripts/test)");
        }
        PrefsService::resetForTests();
        // A fresh service name for each run keeps entries left by earlier runs from being read
        // back.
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
        // sync writes the settings out before the file is read. The role must be there in plain
        // form, but no token value may be, and nothing may be logged about the tokens.
        s.sync();
        QFile file(s.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.contains("seller"));
        QVERIFY(!contents.contains("keyring-"));
        QVERIFY(g_log.filter("keyring-").isEmpty());
        QVERIFY(g_log.filter("will not be remembered").isEmpty());

        // After clearToken, a fresh instance reads no session, so the removal reached the keyring.
        QCoro::waitFor(PrefsService::clearToken());
        PrefsService::resetForTests();
        PrefsService::setCredentialStore(std::make_unique<KeychainCredentialStore>(service));
        QCOMPARE(QCoro::waitFor(PrefsService::getToken()), std::nullopt);
    }
};

// Uses QCoreApplication, since these tests need no GUI.
QTEST_GUILESS_MAIN(TestPrefsService)
#include "tst_prefs_service.moc"
