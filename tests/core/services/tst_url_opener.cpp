/*
 * Tests the guard in front of the desktop's URL handler: only http or https addresses with a host
 * are opened, whatever the scheme's case. A FakeUrlOpener is installed per test and records what
 * reaches the handler, and reports the handler's own answer. cleanupTestCase clears the installed
 * instance afterwards.
 */
#include "core/services/url_opener.h"
#include "fakes/fake_url_opener.h"

#include <QTest>

class TestUrlOpener : public QObject {
    Q_OBJECT
private slots:
    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/video.mp4" << true;
        QTest::newRow("http with port") << "http://127.0.0.1:8765/media/a.mp4" << true;
        // Scheme matching ignores case.
        QTest::newRow("upper-case scheme") << "HTTPS://example.com/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The scheme alone is not enough; the address must have a host.
        QTest::newRow("scheme without host") << "https:/path/only" << false;
        QTest::newRow("httpx") << "httpx://example.com/" << false;
        QTest::newRow("relative") << "/media/a.mp4" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("mailto") << "mailto:someone@example.com" << false;
    }
    void addresses() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // A fresh fake per row, so its opened list counts this row's address only.
        FakeUrlOpener *fake = FakeUrlOpener::install();
        const QUrl url(address);
        QCOMPARE(UrlOpener::isOpenable(url), opened);
        // open() must agree with isOpenable() for every row.
        QCOMPARE(UrlOpener::open(url), opened);
        // A refused address never reaches the desktop's handler.
        QCOMPARE(fake->opened.size(), opened ? 1 : 0);
    }

    // An address that passes the check but is refused by the handler.
    void handlerFailureIsReported() {
        FakeUrlOpener *fake = FakeUrlOpener::install();
        fake->answer = false;
        QVERIFY(!UrlOpener::open(QUrl(QStringLiteral("https://example.com/"))));
        // The address did reach the handler; open() returns the handler's own false.
        QCOMPARE(fake->opened.size(), 1);
    }

    // Clears the instance installed by FakeUrlOpener::install.
    void cleanupTestCase() { UrlOpener::setInstance(nullptr); }
};

QTEST_GUILESS_MAIN(TestUrlOpener)
#include "tst_url_opener.moc"
