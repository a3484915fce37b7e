// The stand-in's moderation area: who may decide, with which token, and what a decision changes.
#include "standin/standin_server.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {

// When the body is not JSON, parse is told not to throw, so json holds a discarded value rather
// than an error.
struct Reply {
    int status = 0;
    Json json;
};

// Waits up to ten seconds for a reply that is still running. After a timeout the status reads 0
// and the body is whatever has arrived. The reply is deleted later, so callers must not keep the
// pointer.
Reply finish(QNetworkReply *reply) {
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(10000);
    }
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    result.json = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    reply->deleteLater();
    return result;
}

// A form-data part with no filename, which is sent as a plain form field.
QHttpPart textPart(const QByteArray &name, const QByteArray &value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
    part.setBody(value);
    return part;
}

} // namespace

// Each test gets a fresh server on a free port, with demo data seeded in init and destroyed in
// cleanup, so a decision made in one test never carries into the next. Sessions are opened
// directly in the server's state instead of through sign-in requests.
class TestStandinModeration : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    QNetworkAccessManager http;

    // An unknown phone gives empty credentials, so the request then carries empty cookie values.
    StandinCredentials signIn(const QString &phone) {
        StandinAccount *account = server->state().accountByPhone(phone);
        return account ? server->state().openSession(account->id) : StandinCredentials();
    }

    // Cookie loading is set to manual and the Cookie header is written by hand, so the request
    // carries exactly this session and nothing from the manager's cookie jar. Passing csrfHeader
    // as false leaves out X-CSRFToken.
    QNetworkRequest request(const QString &path, const StandinCredentials &session, bool csrfHeader = true) {
        QNetworkRequest r(server->baseUrl().resolved(QUrl(path)));
        r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        r.setRawHeader("Cookie", "sessionid=" + session.sessionId + "; csrftoken=" + session.csrfToken);
        if (csrfHeader)
            r.setRawHeader("X-CSRFToken", session.csrfToken);
        return r;
    }

    // A decision as a form: the id field, the action word, and the CSRF field unless left out.
    Reply decide(const QString &path, const StandinCredentials &session, const QByteArray &idField, qint64 id,
                 const QByteArray &action, bool csrfField = true, bool csrfHeader = true) {
        // The multipart is created on the heap and reparented to the reply after the post, so it
        // lives as long as the upload and is freed together with the reply.
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        form->append(textPart(idField, QByteArray::number(id)));
        form->append(textPart("action", action));
        if (csrfField)
            form->append(textPart("csrfmiddlewaretoken", session.csrfToken));
        QNetworkReply *reply = http.post(request(path, session, csrfHeader), form);
        form->setParent(reply);
        return finish(reply);
    }

    Json pendingProfiles(const StandinCredentials &session) {
        return finish(http.get(request("/api/users/moderator/pending-profiles/", session))).json;
    }

private slots:
    void init() {
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
    }
    void cleanup() { server.reset(); }

    void demoQueueHoldsThreeProfiles() {
        const Json list = pendingProfiles(signIn("998900000001"));
        QVERIFY(list.is_array());
        QCOMPARE(list.size(), size_t(3));
        QVERIFY(list[2]["organization_name"].is_null());
        const Json detail =
            finish(http.get(request("/api/users/companies/" +
                                        QString::number(list[0]["profile_id"].get<int>()) + "/",
                                    signIn("998900000001"))))
                .json;
        QCOMPARE(detail["images"].size(), size_t(4));
        QVERIFY(
            fromStd(detail["images"][0]["url"].get<std::string>()).startsWith(server->baseUrl().toString()));
    }

    void decisionsAreChecked_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<bool>("csrfField");
        QTest::addColumn<bool>("csrfHeader");
        QTest::addColumn<bool>("realId");
        QTest::addColumn<int>("status");
        // 998900000001 is used as the moderator throughout. Each failing row changes a single
        // thing from the approve row, so its status tests that one check alone.
        QTest::newRow("approve") << "998900000001" << QByteArray("approve") << true << true << true << 200;
        QTest::newRow("reject") << "998900000001" << QByteArray("reject") << true << true << true << 200;
        QTest::newRow("no CSRF field")
            << "998900000001" << QByteArray("approve") << false << true << true << 403;
        QTest::newRow("no CSRF header")
            << "998900000001" << QByteArray("approve") << true << false << true << 403;
        QTest::newRow("a seller's session")
            << "998901234567" << QByteArray("approve") << true << true << true << 403;
        QTest::newRow("maybe") << "998900000001" << QByteArray("maybe") << true << true << true << 400;
        QTest::newRow("unknown id") << "998900000001" << QByteArray("approve") << true << true << false
                                    << 400;
    }
    void decisionsAreChecked() {
        QFETCH(QString, phone);
        QFETCH(QByteArray, action);
        QFETCH(bool, csrfField);
        QFETCH(bool, csrfHeader);
        QFETCH(bool, realId);
        QFETCH(int, status);
        // The queue is read before and after with the moderator's own session, because the
        // deciding session may be the seller's. Either action removes exactly one profile on
        // success, and any failure leaves the queue unchanged.
        const StandinCredentials moderator = signIn("998900000001");
        const Json before = pendingProfiles(moderator);
        // 424242 serves as an id that is not in the demo queue.
        const qint64 id = realId ? before[0]["profile_id"].get<qint64>() : 424242;
        const Reply reply = decide("/api/users/moderator/action-profile/", signIn(phone), "profile_id", id,
                                   action, csrfField, csrfHeader);
        QCOMPARE(reply.status, status);
        if (status != 200)
            QVERIFY(reply.json.contains("detail"));
        const Json after = pendingProfiles(moderator);
        QCOMPARE(after.size(), before.size() - (status == 200 ? 1 : 0));
    }

    // Every token sent is empty here, yet the test expects 401 rather than a 403 CSRF failure.
    void noSessionIsUnauthorised() {
        const Reply reply =
            decide("/api/users/moderator/action-profile/", StandinCredentials(), "profile_id", 1, "approve");
        QCOMPARE(reply.status, 401);
    }
};

// Uses a console application object, because the server and the network manager need only an event
// loop.
QTEST_GUILESS_MAIN(TestStandinModeration)
#include "tst_standin_moderation.moc"
