/*
 * Tests CompanyService over a local HTTP server: the paths and region query it builds, and how it
 * reads list replies of several shapes and statuses. It also checks how getCompanyById treats a
 * 404, a null body, unknown keys and unreadable bodies. Each test gets a fresh server seeded with
 * demo data, an ApiService on its URL and a service built on that ApiService. cleanup destroys
 * them in reverse order of creation.
 */
#include "features/stats/data/company_service.h"
#include "fixtures/prefs_fixture.h"
#include "fixtures/record_lists.h"
#include "standin/standin_companies.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QTest>

namespace {
// QCoro::waitFor never returns when the task throws, so a throwing task is awaited inside one that catches.
template <typename T> bool throwsParseError(QCoro::Task<T> task) {
    // Takes the task by value so the wrapper owns it; awaiting it turns a ParseError into true and
    // a normal finish into false.
    auto catching = [](QCoro::Task<T> inner) -> QCoro::Task<bool> {
        try {
            co_await std::move(inner);
        } catch (const ParseError &) {
            co_return true;
        }
        co_return false;
    };
    // waitFor drives the wrapper, which turns a ParseError into a result instead of letting it
    // escape.
    return QCoro::waitFor(catching(std::move(task)));
}
} // namespace

class TestCompanyService : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<CompanyService> service;

private slots:
    void init() {
        resetPrefs();
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        api = std::make_unique<ApiService>(server->baseUrl());
        service = std::make_unique<CompanyService>(*api);
    }
    void cleanup() {
        service.reset();
        api.reset();
        server.reset();
    }

    // companiesPath adds region_id only when a region is given. The same paths are then checked on
    // the wire, and with pagedList set the paged reply must give the same ids as the plain list.
    void paths() {
        QCOMPARE(CompanyService::companiesPath(std::nullopt), QStringLiteral("/api/users/companies/"));
        QCOMPARE(CompanyService::companiesPath(5), QStringLiteral("/api/users/companies/?region_id=5"));

        const QList<Company> all = QCoro::waitFor(service->getCompanies());
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/users/companies/"));
        QVERIFY(server->lastRequest().query.isEmpty());
        // With no region, every seeded company comes back.
        QCOMPARE(all.size(), server->state().area<StandinCompaniesState>().companies.size());

        const QList<Company> inBuxoro = QCoro::waitFor(service->getCompanies(2));
        QCOMPARE(server->lastRequest().query, QStringLiteral("region_id=2"));
        QVERIFY(!inBuxoro.isEmpty());
        // Every company returned for region 2 carries that region's name.
        for (const Company &c : inBuxoro)
            QCOMPARE(c.region, QStringLiteral("Buxoro viloyati"));

        server->state().area<StandinCompaniesState>().pagedList = true;
        QCOMPARE(idsOf(QCoro::waitFor(service->getCompanies(2))), idsOf(inBuxoro));
    }

    // A bare list or a "results" list is read. Other shapes, and a 500 status even with a list
    // body, give an empty list. An element that cannot be read as a company throws.
    void listShapes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // ids joined by ",", or "throws"
        QTest::newRow("list") << 200 << QByteArray("[{\"profile_id\":4},{\"profile_id\":2}]") << "4,2";
        QTest::newRow("results") << 200 << QByteArray("{\"count\":1,\"results\":[{\"profile_id\":8}]}")
                                 << "8";
        QTest::newRow("empty list") << 200 << QByteArray("[]") << "";
        QTest::newRow("empty results") << 200 << QByteArray("{\"results\":[]}") << "";
        QTest::newRow("object without results")
            << 200 << QByteArray("{\"items\":[{\"profile_id\":8}]}") << "";
        QTest::newRow("results an object") << 200 << QByteArray("{\"results\":{\"profile_id\":8}}") << "";
        QTest::newRow("failed with a list") << 500 << QByteArray("[{\"profile_id\":8}]") << "";
        QTest::newRow("a number element") << 200 << QByteArray("[{\"profile_id\":8}, 7]") << "throws";
        QTest::newRow("an unreadable element") << 200 << QByteArray("[{\"profile_id\":\"8\"}]") << "throws";
    }
    void listShapes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        server->script("GET", "/api/users/companies/", ScriptedReply::raw(body, "application/json", status));
        if (expected == "throws") {
            // Goes through the catching helper, because waitFor on a throwing task would not
            // return.
            QVERIFY(throwsParseError(service->getCompanies()));
            return;
        }
        // Ids are joined with commas, so an empty list compares as the empty string.
        QCOMPARE(idsOf(QCoro::waitFor(service->getCompanies())).join(','), expected);
    }

    void detail() {
        const StandinCompany &first = server->state().area<StandinCompaniesState>().companies.first();
        const std::optional<CompanyDetail> d = QCoro::waitFor(service->getCompanyById(first.profileId));
        QCOMPARE(server->lastRequest().path,
                 QStringLiteral("/api/users/companies/") + QString::number(first.profileId) + "/");
        QVERIFY(d);
        QCOMPARE(d->profileId, first.profileId);
        QVERIFY(d->videoUrl && d->videoUrl->startsWith("http://127.0.0.1:"));

        // An unknown id answers a JSON 404: no record, and the session goes on.
        QVERIFY(!QCoro::waitFor(service->getCompanyById(99999)));
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/users/companies/99999/"));
    }

    // Scripted detail bodies: an object with only unknown keys gives a record, null gives none,
    // and an array or a numeric founding_year throws.
    void detailShapes() {
        server->script("GET", "/api/users/companies/5/",
                       ScriptedReply::raw("{\"data\": 1}", "application/json"));
        server->script("GET", "/api/users/companies/6/", ScriptedReply::raw("null", "application/json"));
        server->script("GET", "/api/users/companies/7/", ScriptedReply::raw("[]", "application/json"));
        server->script("GET", "/api/users/companies/8/",
                       ScriptedReply::raw("{\"founding_year\": 2015}", "application/json"));
        QVERIFY(QCoro::waitFor(service->getCompanyById(5))); // unknown keys are ignored
        QVERIFY(!QCoro::waitFor(service->getCompanyById(6)));
        QVERIFY(throwsParseError(service->getCompanyById(7)));
        QVERIFY(throwsParseError(service->getCompanyById(8)));
    }
};

// The service tests need no GUI, only a core application and its event loop.
QTEST_GUILESS_MAIN(TestCompanyService)
#include "tst_company_service.moc"
