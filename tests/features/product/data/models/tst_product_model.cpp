/*
 * Checks how Product::fromJson and ProductCategory::fromJson read JSON, and how the url rewriting
 * treats paths. Tables write JSON with single quotes; J turns each one into a double quote, and
 * parse hands the result to Json::parse. initTestCase points ApiService at kBase, so paths
 * beginning with a slash are expected to come back with that base in front. reads walks through
 * optional fields and their fallbacks, refuses lists documents that must raise ParseError, and
 * readsTheRest covers the remaining fields, nulls and a round trip through QVariant.
 */
#include "core/services/api_service.h"
#include "features/product/data/models/product_model.h"

#include <QTest>

namespace {
// Only used as the prefix expected on completed paths; no test connects to it.
const QString kBase = QStringLiteral("http://127.0.0.1:9");

// JSON written with single quotes, which read more easily in the tables.
QByteArray J(const char *text) {
    // Every single quote is replaced, so table text can hold no apostrophe inside a JSON string.
    return QByteArray(text).replace('\'', '"');
}

Json parse(const QByteArray &text) {
    // Runs J again; text that has already been through J has no single quotes left, so it passes
    // unchanged.
    return Json::parse(J(text.constData()).toStdString());
}
} // namespace

class TestProductModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApiService::resetInstance(QUrl(kBase)); }

    // One product per row and what the reader makes of it.
    void reads_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<qint64>("categoryId");
        QTest::addColumn<QString>("categoryName");
        QTest::addColumn<QString>("imageUrls"); // "id=url" joined by " "
        QTest::addColumn<QString>("status");

        // The defaults for absent fields: price "0", empty phone, category 0 with an empty name,
        // no photos and status "Pending".
        QTest::newRow("bare minimum") << J("{'id':1,'name':'A'}") << "0"
                                      << "" << qint64(0) << ""
                                      << ""
                                      << "Pending";
        // A null seller_phone falls back to owner_phone; the next row shows that a seller_phone
        // given as text wins.
        QTest::newRow("price integer, owner phone behind a null seller phone")
            << J("{'id':1,'name':'A','price':1200000,'seller_phone':null,'owner_phone':'998901112233'}")
            << "1200000"
            << "998901112233" << qint64(0) << ""
            << ""
            << "Pending";
        QTest::newRow("price with a fraction, seller phone first")
            << J("{'id':1,'name':'A','price':12.5,'seller_phone':'+998 90','owner_phone':'x'}") << "12.5"
            << "+998 90" << qint64(0) << ""
            << ""
            << "Pending";
        // A price given as text is copied exactly, spaces and fraction included.
        QTest::newRow("price text unchanged, null price is 0")
            << J("{'id':1,'name':'A','price':'1 200.00'}") << "1 200.00"
            << "" << qint64(0) << ""
            << ""
            << "Pending";
        QTest::newRow("price null") << J("{'id':1,'name':'A','price':null}") << "0"
                                    << "" << qint64(0) << ""
                                    << ""
                                    << "Pending";
        // A category object gives its id; a missing name leaves the name empty instead of failing.
        QTest::newRow("category object without name") << J("{'id':1,'name':'A','category':{'id':4}}") << "0"
                                                      << "" << qint64(4) << ""
                                                      << ""
                                                      << "Pending";
        QTest::newRow("category object")
            << J("{'id':1,'name':'A','category':{'id':4,'name':'Elektronika'}}") << "0"
            << "" << qint64(4) << "Elektronika"
            << ""
            << "Pending";
        QTest::newRow("category text") << J("{'id':1,'name':'A','category':'Mebel'}") << "0"
                                       << "" << qint64(0) << "Mebel"
                                       << ""
                                       << "Pending";
        // A bare number is read as the category id and a text as the category name; a list matches
        // neither and leaves both at their defaults.
        QTest::newRow("category number") << J("{'id':1,'name':'A','category':9}") << "0"
                                         << "" << qint64(9) << ""
                                         << ""
                                         << "Pending";
        QTest::newRow("category of another kind") << J("{'id':1,'name':'A','category':[1]}") << "0"
                                                  << "" << qint64(0) << ""
                                                  << ""
                                                  << "Pending";
        // Photos keep their received order, whatever their ids or is_main say; a leading slash
        // gains the base, http becomes https, a bare file name stays, and a null is_main is
        // accepted.
        QTest::newRow("images completed, in order")
            << J("{'id':1,'name':'A','status':'approved','images':["
                 "{'id':5,'url':'/media/a.png','is_main':true},{'id':3,'url':'http://cdn.test/b.png'},"
                 "{'id':4,'url':'c.png','is_main':null}]}")
            << "0"
            << "" << qint64(0) << ""
            << "5=" + kBase + "/media/a.png 3=https://cdn.test/b.png 4=c.png"
            << "approved";
        // An images list, even an empty one, takes precedence, so the image text is ignored.
        QTest::newRow("empty images wins over image")
            << J("{'id':1,'name':'A','images':[],'image':'/media/x.png'}") << "0"
            << "" << qint64(0) << ""
            << ""
            << "Pending";
        // With no images list, an image text becomes a single photo with id 0.
        QTest::newRow("lone image text") << J("{'id':1,'name':'A','image':'/media/x.png'}") << "0"
                                         << "" << qint64(0) << ""
                                         << "0=" + kBase + "/media/x.png"
                                         << "Pending";
        // An images value that is not a list is ignored rather than refused, so the image text is
        // used.
        QTest::newRow("images not a list, image text")
            << J("{'id':1,'name':'A','images':'no','image':'y.png'}") << "0"
            << "" << qint64(0) << ""
            << "0=y.png"
            << "Pending";
        // An image that is not text yields no photo and raises no error.
        QTest::newRow("image a number") << J("{'id':1,'name':'A','image':7}") << "0"
                                        << "" << qint64(0) << ""
                                        << ""
                                        << "Pending";
    }
    void reads() {
        QFETCH(QByteArray, json);
        // Every row shares id 1 and name "A", so only the listed columns differ.
        const Product product = Product::fromJson(parse(json));
        QCOMPARE(product.id, qint64(1));
        QCOMPARE(product.name, QStringLiteral("A"));
        QTEST(product.price, "price");
        QTEST(product.sellerPhone, "phone");
        QTEST(product.categoryId, "categoryId");
        QTEST(product.categoryName, "categoryName");
        QStringList images;
        for (const ProductImage &image : product.images)
            images.append(QString::number(image.id) + QLatin1Char('=') + image.url);
        QTEST(images.join(QLatin1Char(' ')), "imageUrls");
        QTEST(product.status, "status");
    }

    void readsTheRest() {
        const Product full = Product::fromJson(parse(
            "{'id':7,'name':'TV','quantity':3,'description':'d',"
            "'status_text':'Faol','created_at':'2026-01-02T10:00:00+05:00','video_url':'/media/v.mp4'}"));
        QCOMPARE(full.quantity, qint64(3));
        QCOMPARE(full.description, QStringLiteral("d"));
        QCOMPARE(full.statusText, QStringLiteral("Faol"));
        QCOMPARE(full.createdAt, std::optional<QString>(QStringLiteral("2026-01-02T10:00:00+05:00")));
        // The video address is kept as received.
        QCOMPARE(full.videoUrl, std::optional<QString>(QStringLiteral("/media/v.mp4")));

        // Null optional fields give the same defaults as absent ones, and a null status still
        // becomes "Pending".
        const Product nulls =
            Product::fromJson(parse("{'id':7,'name':'TV','quantity':null,'description':null,"
                                    "'status':null,'status_text':null,'created_at':null,'video_url':null}"));
        QCOMPARE(nulls.quantity, qint64(0));
        QCOMPARE(nulls.description, QString());
        QCOMPARE(nulls.status, QStringLiteral("Pending"));
        QCOMPARE(nulls.statusText, QString());
        QVERIFY(!nulls.createdAt);
        QVERIFY(!nulls.videoUrl);

        // A user type id shows Product is registered with the meta-type system, and the copy read
        // back must compare equal.
        const QVariant travelling = QVariant::fromValue(full);
        QVERIFY(travelling.userType() >= QMetaType::User);
        QCOMPARE(travelling.value<Product>(), full);
    }

    // Unlike the fallbacks in reads, a wrongly typed scalar field throws ParseError, and so does
    // any malformed photo entry.
    void refuses_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not an object") << J("[1]");
        QTest::newRow("no id") << J("{'name':'A'}");
        QTest::newRow("id null") << J("{'id':null,'name':'A'}");
        QTest::newRow("id text") << J("{'id':'1','name':'A'}");
        // The id must be an integer: both the text "1" and 1.5 are refused.
        QTest::newRow("id with a fraction") << J("{'id':1.5,'name':'A'}");
        QTest::newRow("no name") << J("{'id':1}");
        QTest::newRow("name a number") << J("{'id':1,'name':3}");
        QTest::newRow("quantity text") << J("{'id':1,'name':'A','quantity':'5'}");
        QTest::newRow("description a number") << J("{'id':1,'name':'A','description':4}");
        QTest::newRow("status a number") << J("{'id':1,'name':'A','status':1}");
        QTest::newRow("category id text") << J("{'id':1,'name':'A','category':{'id':'4'}}");
        // is_main takes a boolean or null but not a number.
        QTest::newRow("is_main a number")
            << J("{'id':1,'name':'A','images':[{'id':2,'url':'/a','is_main':1}]}");
        QTest::newRow("photo no object") << J("{'id':1,'name':'A','images':['/a.png']}");
        QTest::newRow("photo without url") << J("{'id':1,'name':'A','images':[{'id':2}]}");
        QTest::newRow("photo url a number") << J("{'id':1,'name':'A','images':[{'id':2,'url':5}]}");
        QTest::newRow("photo id text") << J("{'id':1,'name':'A','images':[{'id':'2','url':'/a'}]}");
        QTest::newRow("video a number") << J("{'id':1,'name':'A','video_url':3}");
    }
    void refuses() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ParseError, Product::fromJson(parse(json)));
    }

    void categories() {
        // Extra keys such as slug are ignored; both id and name are required, and name may not be
        // null.
        QCOMPARE(ProductCategory::fromJson(parse("{'id':2,'name':'Mebel','slug':'x'}")),
                 ProductCategory(2, QStringLiteral("Mebel")));
        QVERIFY_THROWS_EXCEPTION(ParseError, ProductCategory::fromJson(parse("{'id':2}")));
        QVERIFY_THROWS_EXCEPTION(ParseError, ProductCategory::fromJson(parse("{'name':'Mebel'}")));
        QVERIFY_THROWS_EXCEPTION(ParseError, ProductCategory::fromJson(parse("{'id':2,'name':null}")));
    }

    void fixUrlRule_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http becomes https") << "http://cdn.test/a.png"
                                            << "https://cdn.test/a.png";
        QTest::newRow("https unchanged") << "https://cdn.test/a.png"
                                         << "https://cdn.test/a.png";
        QTest::newRow("first http:// further on") << "https://proxy.test/?u=http://a/http://b"
                                                  << "https://proxy.test/?u=https://a/http://b";
        QTest::newRow("slash gets the base") << "/media/a.png" << kBase + "/media/a.png";
        // Only a leading slash gains the base; any other relative path is kept.
        QTest::newRow("a letter stays") << "media/a.png"
                                        << "media/a.png";
        QTest::newRow("empty stays") << ""
                                     << "";
        QTest::newRow("case-sensitive") << "HTTP://cdn.test/a.png"
                                        << "HTTP://cdn.test/a.png";
        QTest::newRow("httpx counts as http") << "httpx://a"
                                              << "httpx://a";
    }
    void fixUrlRule() {
        QFETCH(QString, path);
        QTEST(fixUrl(path), "expected");
    }
};

QTEST_GUILESS_MAIN(TestProductModel)
#include "tst_product_model.moc"
