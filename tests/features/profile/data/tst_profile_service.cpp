/*
 * Tests ProfileService against a StandinServer that is started fresh for every test. The tests
 * check how reference lists and the profile are read, and how a profile update is posted as
 * multipart form data. init builds the server, then an ApiService on its base URL, then the
 * service over that ApiService. cleanup resets them in the reverse order. Replies come either from
 * the server's seeded demo data or from per-path scripts. A message handler chained in front of
 * the previous one captures log text, so tests can check that logs name keys and counts but never
 * field values.
 */
#include "features/profile/data/profile_service.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Collects the text of every message passed to captureLog. init clears it, so each test sees only
// its own lines.
QStringList g_log;
// The handler that qInstallMessageHandler returned when captureLog was installed. Tests put it
// back right after the call under test, so capture covers only that call.
QtMessageHandler g_previous = nullptr;
// Records the text, then forwards the message so it still reaches whatever handled it before.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &msg) {
    g_log.append(msg);
    if (g_previous)
        g_previous(type, context, msg);
}

// QCoro::waitFor never returns when the task throws, so a throwing task is awaited inside one that catches.
template <typename T> bool throwsParseError(QCoro::Task<T> task) {
    // Only ParseError is caught and turned into true. A task that completes normally gives false,
    // so a row that expects a throw fails instead of passing on an ordinary result.
    auto catching = [](QCoro::Task<T> inner) -> QCoro::Task<bool> {
        try {
            co_await std::move(inner);
        } catch (const ParseError &) {
            co_return true;
        }
        co_return false;
    };
    // The task is moved into the catching coroutine, and waitFor runs that coroutine to completion
    // on the event loop.
    return QCoro::waitFor(catching(std::move(task)));
}
} // namespace

class TestProfileService : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<ProfileService> service;

    // Signs the stand-in's demo seller in by storing a session of its own.
    void signInSeller() {
        // Looks up the seeded seller by phone. A failing QVERIFY here leaves only this helper, but
        // the failure is still recorded for the test.
        StandinAccount *seller = server->state().accountByPhone("998901234567");
        QVERIFY(seller);
        // Opens a server-side session for that account. Its id and CSRF token become the only
        // prefs set, replacing whatever resetPrefs cleared.
        const StandinCredentials c = server->state().openSession(seller->id);
        resetPrefs({{"session_id", QString::fromLatin1(c.sessionId)},
                    {"csrf_token", QString::fromLatin1(c.csrfToken)}});
    }

private slots:
    // Prefs are cleared first, so no session leaks in from the previous test. The server must be
    // listening before its base URL is read, and its demo data must be seeded before any call is
    // made.
    void init() {
        resetPrefs();
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        api = std::make_unique<ApiService>(server->baseUrl());
        service = std::make_unique<ProfileService>(*api);
        g_log.clear();
    }
    void cleanup() {
        service.reset();
        api.reset();
        server.reset();
    }

    // What a reference list reply holds, and the ids read from it; "throws" when the call must fail.
    void listShapes_data() {
        // Each row gives one reply, which is served for all four reference-list endpoints.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // ids joined by ",", or "throws"
        // Ids keep the order they were sent in, 3,1,2, with no sorting.
        QTest::newRow("list of three in order")
            << 200 << QByteArray(R"([{"id":3,"name":"C"},{"id":1,"name":"A"},{"id":2,"name":"B"}])")
            << "3,1,2";
        // A paginated object is read through its results array; count is not needed.
        QTest::newRow("results with count")
            << 200 << QByteArray(R"({"count":2,"results":[{"id":5,"name":"E"},{"id":6,"name":"F"}]})")
            << "5,6";
        // This row and the next six are replies without a usable list, including an error status.
        // Each yields an empty list, which joins to "", rather than an error.
        QTest::newRow("list under another key")
            << 200 << QByteArray(R"({"items":[{"id":5,"name":"E"}]})") << "";
        QTest::newRow("results not a list") << 200 << QByteArray(R"({"results":{"id":5,"name":"E"}})") << "";
        QTest::newRow("empty list") << 200 << QByteArray("[]") << "";
        QTest::newRow("a number") << 200 << QByteArray("7") << "";
        QTest::newRow("a text") << 200 << QByteArray(R"("regions")") << "";
        QTest::newRow("failed with a message") << 500 << QByteArray(R"({"detail":"Server error"})") << "";
        // Once a list is found, a single malformed element makes the whole call throw ParseError
        // instead of being skipped.
        QTest::newRow("element a number") << 200 << QByteArray(R"([{"id":1,"name":"A"},2])") << "throws";
        QTest::newRow("element without name")
            << 200 << QByteArray(R"([{"id":1,"name":"A"},{"id":2}])") << "throws";
        // An id given as the string "1" counts as malformed, even inside results.
        QTest::newRow("results element bad id")
            << 200 << QByteArray(R"({"results":[{"id":"1","name":"A"}]})") << "throws";
    }
    void listShapes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // One reply is scripted for all four paths so a single row covers every list reader.
        const ScriptedReply reply = ScriptedReply::raw(body, "application/json", status);
        for (const char *path : {"/api/users/regions/", "/api/users/districts/", "/api/users/categories/",
                                 "/api/users/activities/"})
            server->script("GET", path, reply);

        // The four lists share the reading; each is checked.
        const std::function<QCoro::Task<QStringList>()> calls[] = {
            [this]() -> QCoro::Task<QStringList> {
                QStringList ids;
                for (const Region &r : co_await service->getRegions())
                    ids << QString::number(r.id);
                co_return ids;
            },
            [this]() -> QCoro::Task<QStringList> {
                QStringList ids;
                // The region id argument goes into the query, but the scripted reply ignores it.
                for (const District &r : co_await service->getDistricts(1))
                    ids << QString::number(r.id);
                co_return ids;
            },
            [this]() -> QCoro::Task<QStringList> {
                QStringList ids;
                for (const OrganizationCategory &r : co_await service->getOrgCategories())
                    ids << QString::number(r.id);
                co_return ids;
            },
            [this]() -> QCoro::Task<QStringList> {
                QStringList ids;
                for (const ActivityType &r : co_await service->getActivityTypes())
                    ids << QString::number(r.id);
                co_return ids;
            },
        };
        // Every call is checked separately: in a throws row, all four must throw.
        for (const auto &call : calls) {
            if (expected == QLatin1String("throws")) {
                QVERIFY(throwsParseError(call()));
            } else {
                // For the row "list of three in order" the ids are ["3","1","2"], which join to
                // "3,1,2". An empty result joins to "" and matches the rows with an empty expected
                // value.
                QCOMPARE(QCoro::waitFor(call()).join(u','), expected);
            }
        }
    }

    // Nothing is scripted here, so every reply comes from the seeded demo data.
    void referenceListsFromTheStandin() {
        const QList<Region> regions = QCoro::waitFor(service->getRegions());
        QCOMPARE(regions.size(), 14);
        QCOMPARE(regions.first().sourceName, QStringLiteral("Andijon viloyati"));
        // The region id is sent as the query parameter region_id, which is checked through
        // lastRequest.
        const QList<District> districts = QCoro::waitFor(service->getDistricts(7));
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/users/districts/"));
        QCOMPARE(server->lastRequest().query, QStringLiteral("region_id=7"));
        QVERIFY(!districts.isEmpty());
        QCOMPARE(districts.first().name, QStringLiteral("Navoiy shahri"));
        QCOMPARE(QCoro::waitFor(service->getOrgCategories()).size(), 4);
        QCOMPARE(QCoro::waitFor(service->getActivityTypes()).size(), 15); // the directory adds one of its own
    }

    void profile() {
        // Signed out: the stand-in refuses, which gives none.
        QCOMPARE(QCoro::waitFor(service->getProfile()).has_value(), false);

        // After sign-in the seeded seller's profile is returned, with its role, its INN and two
        // images.
        signInSeller();
        const std::optional<UserProfile> p = QCoro::waitFor(service->getProfile());
        QVERIFY(p);
        QCOMPARE(p->role, std::optional<QString>("seller"));
        QCOMPARE(p->inn, std::optional<QString>("305123456"));
        QCOMPARE(p->images.size(), 2);

        // A successful reply of the wrong shape is an error, not none.
        for (const QByteArray &body : {QByteArray("null"), QByteArray("[]"), QByteArray("5"),
                                       QByteArray(R"({"organization_name": 5})")}) {
            // onlyOnce limits each scripted body to one request, so every iteration sees exactly
            // its own body.
            server->script("GET", "/api/users/profile/",
                           ScriptedReply::raw(body, "application/json").onlyOnce());
            // The body is printed on failure. The last body has a known key holding a number where
            // text is expected.
            QVERIFY2(throwsParseError(service->getProfile()), body.constData());
        }
    }

    void updateSendsTheFormAndNeverLogsItsValues() {
        signInSeller();
        // Capture starts after sign-in, so only the update's log lines are gathered.
        g_previous = qInstallMessageHandler(captureLog);
        QTemporaryDir dir;
        // Writes the bytes to a file in the temporary directory and returns a PickedFile with its
        // full path and shown name.
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return PickedFile{f.fileName(), name};
        };
        const PickedFile a = write("ombor.jpg", "JPEG");
        const PickedFile v = write("tanishtiruv.mp4", "MP4");
        const FormFields fields = {{"organization_name", "Yangi Nom MChJ"},
                                   {"INN", "999888777"},
                                   {"MFO", "01234"},
                                   {"contact_phone", "+998935554433"},
                                   {"director_name", "Aliyev Vali"},
                                   {"legal_address", "Samarqand, Registon 1"},
                                   {"region", "9"},
                                   {"district", "36"}};
        // Arguments are: the fields, the image ids to delete ({1}), the new images ({a}) and the
        // video.
        const bool ok = QCoro::waitFor(service->updateProfile(fields, {1}, {a}, v));
        // The handler is restored before any check, because a failing QVERIFY returns at once and
        // would leave capture installed.
        qInstallMessageHandler(g_previous);
        QVERIFY(ok);

        const StandinRequest req = server->lastRequest();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.path, QStringLiteral("/api/users/profile/"));
        QStringList names;
        for (const StandinPart &part : req.parts)
            names << part.name;
        // Part order: the form fields as given, then the session's CSRF token, then the deleted
        // ids, the images and the video.
        QCOMPARE(names, QStringList({"organization_name", "INN", "MFO", "contact_phone", "director_name",
                                     "legal_address", "region", "district", "csrfmiddlewaretoken",
                                     "delete_image_ids", "images", "video"}));
        QCOMPARE(req.field("INN"), std::optional<QString>("999888777"));
        QCOMPARE(req.field("delete_image_ids"), std::optional<QString>("1"));
        QCOMPARE(req.partsNamed("images").first().filename, QStringLiteral("ombor.jpg"));
        QCOMPARE(req.partsNamed("video").first().body, QByteArray("MP4"));

        // The stand-in kept it: the name changed, photo 1 went, one photo and the video came.
        const StandinAccount *seller = server->state().accountByPhone("998901234567");
        QVERIFY(seller->profile["organization_name"] == "Yangi Nom MChJ");
        // The seller started with 2 images. Deleting id 1 and adding one leaves 2 − 1 + 1 = 2.
        QCOMPARE(seller->profile["images"].size(), size_t(2));

        const QString log = g_log.join(u'\n');
        // The logs carry only counts, the video's file name and the deleted ids.
        QVERIFY2(log.contains("📤 Profile Update Body: "), qPrintable(log));
        QVERIFY(log.contains("📤 Images count: 1"));
        QVERIFY(log.contains("📤 Video: tanishtiruv.mp4"));
        QVERIFY(log.contains("📤 Deleted Image IDs: [1]"));
        QVERIFY(log.contains("📩 Profile Update Result: "));
        // None of the submitted values may appear in the log, and neither may any value from the
        // seeded profile.
        for (const char *secret : {"Yangi Nom", "999888777", "01234", "935554433", "Aliyev", "Registon",
                                   "305123456", "Karimov", "20208000900123456001"})
            QVERIFY2(!log.contains(QString::fromUtf8(secret)), secret);
    }

    void updateWithoutVideoAndRefused() {
        signInSeller();
        g_previous = qInstallMessageHandler(captureLog);
        // The server answers the POST with a field error for INN, so updateProfile must report
        // false.
        server->script("POST", "/api/users/profile/",
                       ScriptedReply::fieldErrors(Json{{"INN", Json::array({"Noto'g'ri INN."})}}));
        const bool ok = QCoro::waitFor(service->updateProfile({{"INN", "12"}}, {}, {}, std::nullopt));
        qInstallMessageHandler(g_previous);
        QVERIFY(!ok);
        QStringList names;
        for (const StandinPart &part : server->lastRequest().parts)
            names << part.name;
        // With no deletions, images or video, only the given field and the token are sent.
        QCOMPARE(names, QStringList({"INN", "csrfmiddlewaretoken"}));
        // QStringList::contains matches whole entries, so these exact lines must be logged even
        // when nothing is sent.
        QVERIFY(g_log.contains("📤 Video: null"));
        QVERIFY(g_log.contains("📤 Deleted Image IDs: []"));
    }

    void profileLoadLogsKeysNotValues() {
        signInSeller();
        g_previous = qInstallMessageHandler(captureLog);
        QVERIFY(QCoro::waitFor(service->getProfile()));
        qInstallMessageHandler(g_previous);
        const QString log = g_log.join(u'\n');
        // The raw profile is logged as an object whose keys appear, such as INN, while none of its
        // values do.
        QVERIFY2(log.contains("📦 RAW PROFILE DATA: {"), qPrintable(log));
        QVERIFY(log.contains("INN"));
        for (const char *secret :
             {"305123456", "00873", "Karimov", "901234567", "Amir Temur", "20208000900123456001"})
            QVERIFY2(!log.contains(QString::fromUtf8(secret)), secret);
    }
};

QTEST_MAIN(TestProfileService)
#include "tst_profile_service.moc"
