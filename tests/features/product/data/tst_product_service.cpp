/*
 * Runs ProductService against a local StandinServer seeded with demo data and signed in as the
 * demo seller. init starts the server, opens a session for that account, writes the session id,
 * CSRF token and access token into preferences, resets ApiService to the server's base url and
 * builds the service on it. cleanup destroys the service before the server. The tests script
 * replies by method and path to cover list shapes, parse failures, server errors, lookup by id,
 * the multipart add and update forms, deletion, and photo loads that carry no session headers.
 */
#include "core/services/image_loader.h"
#include "features/product/data/product_service.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_products.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

namespace {
// QCoro::waitFor never returns when the task throws, so a throwing task is awaited inside one that catches.
template <typename T> bool throwsParseError(QCoro::Task<T> task) {
    // A ParseError becomes true and normal completion becomes false; any other exception is not
    // caught here.
    auto catching = [](QCoro::Task<T> inner) -> QCoro::Task<bool> {
        try {
            co_await std::move(inner);
        } catch (const ParseError &) {
            co_return true;
        }
        co_return false;
    };
    // The task is moved into catching, and waitFor returns its boolean.
    return QCoro::waitFor(catching(std::move(task)));
}

// Names in send order with repeats kept, so the order of repeated parts can be compared.
QStringList partNames(const StandinRequest &request) {
    QStringList names;
    for (const StandinPart &part : request.parts)
        names << part.name;
    return names;
}
} // namespace

class TestProductService : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<ProductService> service;
    QTemporaryDir dir;
    StandinCredentials session;

    // Writes the bytes, "PNG" by default, into the temporary dir; QFile closes on return, so the
    // contents are on disk before the service reads them.
    PickedFile file(const QString &name, const QByteArray &bytes = "PNG") {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return PickedFile{f.fileName(), name};
    }
    StandinProductsState &area() { return server->state().area<StandinProductsState>(); }
    // Finds the seeded demo seller by phone; it dereferences the result directly, so the demo data
    // must already be seeded.
    int sellerId() { return server->state().accountByPhone("998901234567")->id; }

    QStringList ids(const QList<Product> &products) {
        QStringList out;
        for (const Product &p : products)
            out << QString::number(p.id);
        return out;
    }

private slots:
    void init() {
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        // Comes after seedDemoData, because the seller's account only exists once the server is
        // seeded.
        session = server->state().openSession(sellerId());
        resetPrefs({{"session_id", QString::fromLatin1(session.sessionId)},
                    {"csrf_token", QString::fromLatin1(session.csrfToken)},
                    {"access_token", QString::fromLatin1(session.access)}});
        ApiService::resetInstance(server->baseUrl());
        // Built after the reset, so the service uses the api instance aimed at this server.
        service = std::make_unique<ProductService>(ApiService::instance());
    }
    void cleanup() {
        service.reset();
        server.reset();
    }

    void demoProducts() {
        const QList<Product> products = QCoro::waitFor(service->getProducts());
        QCOMPARE(products.size(), 12);
        // A second fetch gives the same ids in the same order.
        QCOMPARE(ids(products), ids(QCoro::waitFor(service->getProducts())));
        // Photos come complete on the stand-in's origin; the lone "image" text became one photo with id 0.
        const QString base = server->baseUrl().toString();
        int lone = 0, withVideo = 0, noDate = 0;
        for (const Product &p : products) {
            QVERIFY(!p.images.isEmpty());
            for (const ProductImage &image : p.images)
                QVERIFY2(image.url.startsWith(base + "/media/products/"), qPrintable(image.url));
            // A single photo with id 0 marks a product that had only the lone image text; the demo
            // data holds exactly one such product, one with a video and one without a date.
            lone += p.images.size() == 1 && p.images.first().id == 0;
            withVideo += p.videoUrl.has_value();
            noDate += !p.createdAt.has_value();
        }
        QCOMPARE(lone, 1);
        QCOMPARE(withVideo, 1);
        QCOMPARE(noDate, 1);
        QVERIFY(!area().pending().isEmpty());

        const QList<ProductCategory> categories = QCoro::waitFor(service->getCategories());
        QCOMPARE(categories.size(), 5);
        // Categories keep the server's order; the first has id 1.
        QCOMPARE(categories.first(), ProductCategory(1, QStringLiteral("Meva va sabzavotlar")));
    }

    void listShapes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // ids joined by ",", or "throws"
        // The same reply is scripted for both paths, so each row checks products and categories
        // alike.
        QTest::newRow("array in order")
            << 200 << QByteArray(R"([{"id":3,"name":"C"},{"id":1,"name":"A"}])") << "3,1";
        QTest::newRow("empty array") << 200 << QByteArray("[]") << "";
        QTest::newRow("paged") << 200 << QByteArray(R"({"count":1,"results":[{"id":5,"name":"E"}]})") << "5";
        QTest::newRow("object without results") << 200 << QByteArray(R"({"count":0})") << "";
        // A results value that is not a list, a list under another key and a 500 reply all give an
        // empty list instead of an error.
        QTest::newRow("results not a list") << 200 << QByteArray(R"({"results":{"id":5,"name":"E"}})") << "";
        QTest::newRow("under another key") << 200 << QByteArray(R"({"items":[{"id":5,"name":"E"}]})") << "";
        QTest::newRow("500 with JSON") << 500 << QByteArray(R"({"detail":"x"})") << "";
        // One malformed element fails the whole list with ParseError rather than being skipped.
        QTest::newRow("element no object") << 200 << QByteArray(R"([{"id":1,"name":"A"},7])") << "throws";
        QTest::newRow("bad element") << 200 << QByteArray(R"([{"id":1,"name":"A"},{"id":2}])") << "throws";
    }
    void listShapes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const ScriptedReply reply = ScriptedReply::raw(body, "application/json", status);
        server->script("GET", "/api/products/my-products/", reply);
        server->script("GET", "/api/categories/", reply);
        if (expected == QLatin1String("throws")) {
            QVERIFY(throwsParseError(service->getProducts()));
            QVERIFY(throwsParseError(service->getCategories()));
            return;
        }
        QCOMPARE(ids(QCoro::waitFor(service->getProducts())).join(u','), expected);
        QStringList categoryIds;
        for (const ProductCategory &c : QCoro::waitFor(service->getCategories()))
            categoryIds << QString::number(c.id);
        QCOMPARE(categoryIds.join(u','), expected);
    }

    void standinRepliesOfEveryKind() {
        // The stand-in's own paged form, its canned bad record and failures.
        area().pagedList = true;
        QCOMPARE(QCoro::waitFor(service->getProducts()).size(), 12);
        server->script("GET", "/api/products/my-products/", StandinProductReplies::badRecord().onlyOnce());
        QVERIFY(throwsParseError(service->getProducts()));
        server->script("GET", "/api/products/my-products/", StandinProductReplies::serverError().onlyOnce());
        // A server error gives an empty list rather than an exception.
        QVERIFY(QCoro::waitFor(service->getProducts()).isEmpty());
        server->script("GET", "/api/products/my-products/", StandinProductReplies::delayed(50).onlyOnce());
        QVERIFY(QCoro::waitFor(service->getProducts()).isEmpty());
    }

    void productById() {
        // Record 6 is chosen because it has a video, which is checked below.
        const qint64 id = area().products.at(6).record["id"].get<qint64>();
        const std::optional<Product> product = QCoro::waitFor(service->getProductById(id));
        QVERIFY(product);
        QCOMPARE(product->id, id);
        QCOMPARE(server->lastRequest().path, "/api/products/" + QString::number(id) + "/");
        QVERIFY(product->videoUrl && product->videoUrl->startsWith("/media/"));

        // An unknown id gives an empty optional instead of throwing, after still asking
        // /api/products/9999/.
        QVERIFY(!QCoro::waitFor(service->getProductById(9999)));
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/products/9999/"));
        server->script("GET", "/api/products/5/", ScriptedReply::raw("[]", "application/json").onlyOnce());
        // An array where a single product object is expected throws ParseError.
        QVERIFY(throwsParseError(service->getProductById(5)));
    }

    void addSendsTheFormInOrder() {
        const PickedFile a = file("birinchi.png"), b = file("ikkinchi.png"), c = file("uchinchi.png");
        const ApiResult result = QCoro::waitFor(service->addProduct(
            " Olma ", 2, "12000", "5", "  ta'rif\n", "+998 90-123-45-67", {b, a, c}, std::nullopt));
        QVERIFY(result.success);
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/products/"));
        const StandinRequest request = server->lastRequest();
        // Text fields come first, then the CSRF token, then one images part per file.
        QCOMPARE(partNames(request),
                 QStringList({"name", "category", "price", "quantity", "description", "seller_phone",
                              "csrfmiddlewaretoken", "images", "images", "images"}));
        QCOMPARE(request.field("name"), std::optional<QString>(" Olma "));
        QCOMPARE(request.field("category"), std::optional<QString>("2"));
        QCOMPARE(request.field("description"), std::optional<QString>("  ta'rif\n"));
        QCOMPARE(request.field("seller_phone"), std::optional<QString>("+998 90-123-45-67"));
        QStringList names;
        for (const StandinPart &part : request.partsNamed("images"))
            names << part.filename;
        QCOMPARE(names, QStringList({"ikkinchi.png", "birinchi.png", "uchinchi.png"}));

        // The stand-in kept it, with its photos, for the seller.
        QCOMPARE(result.data["name"].get<std::string>(), std::string(" Olma "));
        QCOMPARE(result.data["images"].size(), size_t(3));
        // The 12 demo products plus the new one.
        QCOMPARE(QCoro::waitFor(service->getProducts()).size(), 13);

        // A refusal comes back as the result map with the service's text.
        const ApiResult refused = QCoro::waitFor(
            service->addProduct("Olma", 2, "12000", "2.5", "d", "998901234567", {a}, file("v.mp4")));
        QVERIFY(!refused.success);
        QVERIFY(!refused.message.isEmpty());
        QVERIFY(partNames(server->lastRequest()).endsWith("video_file"));
    }

    void updateSendsRemovedIdsBeforeFiles() {
        const qint64 id = area().products.at(0).record["id"].get<qint64>();
        const ApiResult result = QCoro::waitFor(service->updateProduct(
            id, "Olma", 0, "1", "2", "", "", {file("yangi.png")}, file("video.mp4"), {7, 9}));
        const StandinRequest request = server->lastRequest();
        QCOMPARE(request.path, "/api/products/" + QString::number(id) + "/update/");
        // Each removed id is its own delete_image_ids part, placed after the token and before the
        // new images and the video.
        QCOMPARE(partNames(request), QStringList({"name", "category", "price", "quantity", "description",
                                                  "seller_phone", "csrfmiddlewaretoken", "delete_image_ids",
                                                  "delete_image_ids", "images", "video_file"}));
        QCOMPARE(request.field("category"), std::optional<QString>("0"));
        const QList<StandinPart> removed = request.partsNamed("delete_image_ids");
        QCOMPARE(removed.at(0).text(), QStringLiteral("7"));
        QCOMPARE(removed.at(1).text(), QStringLiteral("9"));
        QCOMPARE(request.partsNamed("video_file").first().filename, QStringLiteral("video.mp4"));
        // Category 0 names no category: the stand-in refuses it and the caller gets the result map.
        QVERIFY(!result.success);

        // Nothing new picked: no file part at all.
        const qint64 photo = area().products.at(0).record["images"][0]["id"].get<qint64>();
        QVERIFY(QCoro::waitFor(
                    service->updateProduct(id, "Olma", 1, "1", "2", "d", "", {}, std::nullopt, {photo}))
                    .success);
        QCOMPARE(partNames(server->lastRequest()),
                 QStringList({"name", "category", "price", "quantity", "description", "seller_phone",
                              "csrfmiddlewaretoken", "delete_image_ids"}));
        QCOMPARE(area().find(id)->record["images"].size(), size_t(1));
    }

    void deleteAnswersTrueOnlyOnSuccess() {
        const qint64 id = area().products.at(3).record["id"].get<qint64>();
        QVERIFY(QCoro::waitFor(service->deleteProduct(id)));
        QCOMPARE(server->lastRequest().method, QByteArray("DELETE"));
        QCOMPARE(server->lastRequest().path, "/api/products/" + QString::number(id) + "/delete/");
        // Deleting the same id again fails, and the list drops from 12 to 11 products.
        QVERIFY(!QCoro::waitFor(service->deleteProduct(id)));
        QCOMPARE(QCoro::waitFor(service->getProducts()).size(), 11);
    }

    // A product's photo loads through the image loader, which sends nothing of the session.
    void photosCarryNoSessionCredentials() {
        const QList<Product> products = QCoro::waitFor(service->getProducts());
        // The list request itself carried session credentials, so their absence on the photo
        // request below comes from the image loader.
        QVERIFY(server->lastRequest().hasHeader("cookie") ||
                server->lastRequest().hasHeader("authorization"));
        const QUrl photo(products.first().images.first().url);
        ImageLoader loader;
        const QImage image = QCoro::waitFor(loader.load(photo, {}));
        QVERIFY(!image.isNull());
        const QList<StandinRequest> media = server->requestsTo(photo.path());
        // The photo path is requested exactly once.
        QCOMPARE(media.size(), 1);
        for (const char *header : {"cookie", "authorization", "x-csrftoken"})
            QVERIFY2(!media.first().hasHeader(header), header);

        // The demo's missing photo answers 404.
        const QImage missing = QCoro::waitFor(
            loader.load(QUrl(server->baseUrl().toString() + "/media/products/yoqolgan_rasm.png"), {}));
        // A 404 gives a null image rather than an error.
        QVERIFY(missing.isNull());
    }
};

QTEST_GUILESS_MAIN(TestProductService)
#include "tst_product_service.moc"
