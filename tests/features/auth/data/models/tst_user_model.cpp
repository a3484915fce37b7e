/*
 * Pins down how UserProfile and the reference records read JSON, one value kind at a time. Most
 * profile fields are strict: a value of the wrong JSON kind makes fromJson throw ParseError, while
 * null or a missing key leaves the optional empty. Some keys that the profile does not keep are
 * still kind-checked, but unknown keys are ignored. Latitude is read leniently from numbers or
 * numeric text, and role is turned into lower-case text from any scalar. Region and District need
 * both an integer id and a text name.
 */
#include "features/auth/data/models/user_model.h"

#include <QTest>

// Reads a JSON text; the tests write their values as the wire would carry them.
static Json j(const char *text) {
    // Throws on malformed text, so each literal passed here must be valid JSON.
    return Json::parse(text);
}

class TestUserModel : public QObject {
    Q_OBJECT

private slots:
    void emptyProfileHasEveryFieldAbsent() {
        // An empty object leaves every optional unset and the image list empty, without throwing.
        const UserProfile p = UserProfile::fromJson(Json::object());
        QVERIFY(!p.organizationName && !p.role && !p.organizationCategoryId && !p.activityTypeId);
        QVERIFY(!p.foundingYear && !p.latitude && !p.longitude && !p.regionId && !p.districtId);
        QVERIFY(!p.legalAddress && !p.inn && !p.mfo && !p.contactPhone && !p.directorName && !p.videoUrl);
        QVERIFY(p.images.isEmpty());
    }

    void fullProfile() {
        const UserProfile p = UserProfile::fromJson(j(
            R"({ )"
            R"("id": 101, "organization_name": "Zarafshon Agro", "role": "Seller", )"
            R"("organization_category_id": 2, "activity_type_id": 5, "founding_year": "2015-03-05", )"
            R"("latitude": 41.3111, "longitude": "69.28", "region": 4, "district": 17, )"
            R"("legal_address": "Toshkent", "INN": "305123456", "MFO": "00873", "P_C": "2020", )"
            R"("contact_phone": "+998901234567", "director_name": "Karimov", "status": "approved", )"
            R"("status_text": "Tasdiqlangan", "organization_category_name": null, "activity_type_name": "Savdo", )"
            R"("images": [{"id": 3, "url": "/media/a.png"}, {"id": 4, "url": "https://x/b.png"}], )"
            R"("video_url": "/media/v.mp4", "unknown": [1, {"a": 2}]} )"));
        QCOMPARE(p.organizationName, std::optional<QString>("Zarafshon Agro"));
        // The role is lower-cased: "Seller" on the wire is read as "seller".
        QCOMPARE(p.role, std::optional<QString>("seller"));
        QCOMPARE(p.organizationCategoryId, std::optional<qint64>(2));
        QCOMPARE(p.activityTypeId, std::optional<qint64>(5));
        // The founding year stays the text it was sent as; it is not parsed as a date.
        QCOMPARE(p.foundingYear, std::optional<QString>("2015-03-05"));
        QCOMPARE(p.latitude, std::optional<double>(41.3111));
        // Longitude arrives as the text "69.28" and is still read as a number.
        QCOMPARE(p.longitude, std::optional<double>(69.28));
        QCOMPARE(p.regionId, std::optional<qint64>(4));
        QCOMPARE(p.districtId, std::optional<qint64>(17));
        QCOMPARE(p.inn, std::optional<QString>("305123456"));
        QCOMPARE(p.mfo, std::optional<QString>("00873"));
        QCOMPARE(p.contactPhone, std::optional<QString>("+998901234567"));
        QCOMPARE(p.directorName, std::optional<QString>("Karimov"));
        QCOMPARE(p.legalAddress, std::optional<QString>("Toshkent"));
        QCOMPARE(p.images.size(), 2);
        QCOMPARE(p.images[0].id, 3);
        // Relative and absolute URLs are both kept as received, with no base URL joined on.
        QCOMPARE(p.images[0].url, QStringLiteral("/media/a.png")); // as received
        QCOMPARE(p.images[1].url, QStringLiteral("https://x/b.png"));
        QCOMPARE(p.videoUrl, std::optional<QString>("/media/v.mp4"));
    }

    // One key of the profile with the value as JSON text; `ok` false when the reading must fail.
    void profileValueKinds_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        // Region takes only a JSON integer: "4" as text, 4.0 and true all fail, while null is read
        // as absent.
        QTest::newRow("region integer") << "region"
                                        << "4" << true;
        QTest::newRow("region text digits") << "region"
                                            << "\"4\"" << false;
        QTest::newRow("region decimal 4.0") << "region"
                                            << "4.0" << false;
        QTest::newRow("region boolean") << "region"
                                        << "true" << false;
        QTest::newRow("region null") << "region"
                                     << "null" << true;
        // Negative ids pass, but a value past the signed 64-bit range fails instead of wrapping.
        QTest::newRow("district negative") << "district"
                                           << "-3" << true;
        QTest::newRow("district beyond 64 bits") << "district"
                                                 << "18446744073709551615" << false;
        QTest::newRow("category decimal") << "organization_category_id"
                                          << "2.5" << false;
        // The founding year must be text; the bare number 2015 is rejected.
        QTest::newRow("founding year number") << "founding_year"
                                              << "2015" << false;
        QTest::newRow("founding year text") << "founding_year"
                                            << "\"2015\"" << true;
        QTest::newRow("name number") << "organization_name"
                                     << "7" << false;
        QTest::newRow("name list") << "organization_name"
                                   << "[\"a\"]" << false;
        // INN is read as text only, so an all-digit number fails.
        QTest::newRow("INN number") << "INN"
                                    << "305123456" << false;
        QTest::newRow("video object") << "video_url"
                                      << "{}" << false;
        // These keys are not kept on the profile, yet their kind is still checked: status and P_C
        // must be text, id an integer, the category name text.
        QTest::newRow("dropped status number") << "status"
                                               << "1" << false;
        QTest::newRow("dropped status text") << "status"
                                             << "\"pending\"" << true;
        QTest::newRow("dropped P_C text") << "P_C"
                                          << "\"anything\"" << true;
        QTest::newRow("dropped P_C number") << "P_C"
                                            << "20208000" << false;
        QTest::newRow("dropped id text") << "id"
                                         << "\"101\"" << false;
        QTest::newRow("dropped category name number") << "organization_category_name"
                                                      << "3" << false;
        // A key the profile does not know is skipped whatever its value holds.
        QTest::newRow("unknown key of any kind") << "whatever"
                                                 << "[1, 2.5, {}]" << true;
        QTest::newRow("images null") << "images"
                                     << "null" << true;
        // Images must be null or a list of objects, each with an integer id and a text url; a
        // single bad element, such as id 2.0 in the next rows, fails the whole profile.
        QTest::newRow("images object") << "images"
                                       << "{\"id\": 1, \"url\": \"u\"}" << false;
        QTest::newRow("image element number") << "images"
                                              << "[5]" << false;
        QTest::newRow("image id text") << "images"
                                       << R"([{"id": "3", "url": "/a"}])" << false;
        QTest::newRow("image url missing") << "images"
                                           << R"([{"id": 3}])" << false;
        QTest::newRow("image url null") << "images"
                                        << R"([{"id": 3, "url": null}])" << false;
        QTest::newRow("one bad image among good")
            << "images"
            << R"([{"id": 1, "url": "a"}, {"id": 2.0, "url": "b"}])" << false;
        // Latitude never throws: values it cannot read become absent, as lenientDecimal shows.
        QTest::newRow("latitude object never fails") << "latitude"
                                                     << "{\"a\": 1}" << true;
        QTest::newRow("latitude boolean never fails") << "latitude"
                                                      << "true" << true;
    }
    void profileValueKinds() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, ok);
        // The key and value are spliced into JSON text as given, so the value column must itself
        // be valid JSON.
        const Json json = Json::parse("{\"" + key.toStdString() + "\": " + value.toStdString() + "}");
        bool read = true;
        try {
            UserProfile::fromJson(json);
        } catch (const ParseError &) {
            // Only ParseError counts as a failed read; any other exception escapes and fails the
            // test.
            read = false;
        }
        QCOMPARE(read, ok);
    }

    void lenientDecimal_data() {
        // An empty value means the key is left out entirely rather than sent as an empty string.
        QTest::addColumn<QString>("value"); // JSON text; empty for a missing key
        QTest::addColumn<std::optional<double>>("expected");
        using D = std::optional<double>;
        QTest::newRow("number") << "41.3111" << D(41.3111);
        QTest::newRow("text") << "\"41.3111\"" << D(41.3111);
        QTest::newRow("integer number") << "41" << D(41);
        QTest::newRow("blanks around") << "\"  41.5 \"" << D(41.5);
        // Text is trimmed and read as a plain decimal with optional sign and exponent: "-4.15e1"
        // gives -41.5, ".5" gives 0.5 and "5." gives 5.
        QTest::newRow("sign and exponent") << "\"-4.15e1\"" << D(-41.5);
        QTest::newRow("leading point") << "\".5\"" << D(0.5);
        QTest::newRow("trailing point") << "\"5.\"" << D(5);
        // Empty or blank text, letters, nan, infinity, hex, a comma decimal, two numbers, an
        // overflow past double range and booleans all give an absent value, never an error.
        QTest::newRow("empty text") << "\"\"" << D();
        QTest::newRow("blank text") << "\"   \"" << D();
        QTest::newRow("letters") << "\"abc\"" << D();
        QTest::newRow("missing") << "" << D();
        QTest::newRow("null") << "null" << D();
        QTest::newRow("nan") << "\"nan\"" << D();
        QTest::newRow("NaN") << "\"NaN\"" << D();
        QTest::newRow("inf") << "\"inf\"" << D();
        QTest::newRow("Infinity") << "\"-Infinity\"" << D();
        QTest::newRow("hex") << "\"0x1A\"" << D();
        QTest::newRow("comma") << "\"41,5\"" << D();
        QTest::newRow("two numbers") << "\"41.5 69\"" << D();
        QTest::newRow("overflow") << "\"1e999\"" << D();
        QTest::newRow("boolean") << "false" << D();
    }
    void lenientDecimal() {
        QFETCH(QString, value);
        QFETCH(std::optional<double>, expected);
        const Json json =
            value.isEmpty() ? Json::object() : Json::parse("{\"latitude\": " + value.toStdString() + "}");
        QCOMPARE(UserProfile::fromJson(json).latitude, expected);
    }

    void role_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<QString>>("expected");
        using T = std::optional<QString>;
        QTest::newRow("Seller") << "\"Seller\"" << T("seller");
        QTest::newRow("MODERATOR") << "\"MODERATOR\"" << T("moderator");
        // Any scalar becomes text before lower-casing: the number 3 gives "3" and true gives
        // "true".
        QTest::newRow("number 3") << "3" << T("3");
        QTest::newRow("boolean") << "true" << T("true");
        // Empty text stays an empty string, while only null is read as absent.
        QTest::newRow("empty text") << "\"\"" << T("");
        QTest::newRow("null") << "null" << T();
    }
    void role() {
        QFETCH(QString, value);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(UserProfile::fromJson(Json::parse("{\"role\": " + value.toStdString() + "}")).role,
                 expected);
    }

    void referenceRecords() {
        const Region r = Region::fromJson(j(R"({"id": 1, "name": "Andijon", "extra": 5})"));
        QCOMPARE(r.id, 1);
        QCOMPARE(r.name, QStringLiteral("Andijon"));
        // The name is also kept unchanged in sourceName; the extra key is ignored.
        QCOMPARE(r.sourceName, QStringLiteral("Andijon"));
        // A district's extra "region" key does not stop it from being read.
        QCOMPARE(District::fromJson(j(R"({"id": 7, "name": "Asaka", "region": 1})")).name,
                 QStringLiteral("Asaka"));
        QCOMPARE(OrganizationCategory::fromJson(j(R"({"id": 2, "name": "Importyor"})")).id, 2);
        QCOMPARE(ActivityType::fromJson(j(R"({"id": 9, "name": "Savdo"})")).name, QStringLiteral("Savdo"));

        // Each text lacks an integer id or a text name, or is not an object: a missing field, null
        // or numeric name, text id, the decimal 1.0, a list and a bare string.
        const char *bad[] = {R"({"name": "A"})",
                             R"({"id": 1})",
                             R"({"id": 1, "name": null})",
                             R"({"id": "1", "name": "A"})",
                             R"({"id": 1.0, "name": "A"})",
                             R"({"id": 1, "name": 5})",
                             R"([1, "A"])",
                             R"("Andijon")"};
        for (const char *text : bad) {
            QVERIFY_THROWS_EXCEPTION(ParseError, Region::fromJson(j(text)));
            QVERIFY_THROWS_EXCEPTION(ParseError, District::fromJson(j(text)));
        }
    }
};

// No widgets are used, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestUserModel)
#include "tst_user_model.moc"
