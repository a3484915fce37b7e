// Every record reader against hostile values: each value put in place of every member of a good record
// (nested ones included) and given as the whole record. A reader gives a record or a ParseError; any
// other exception, a crash or a sanitizer report is a fault.

#include "core/services/net/reply_processing.h"
#include "core/utils/parse_error.h"
#include "features/auth/data/models/user_model.h"
#include "features/chat/data/models/conversation.h"
#include "features/chat/data/models/message.h"
#include "features/moderator/data/models/moderator_profile_detail.h"
#include "features/moderator/data/models/pending_profile.h"
#include "features/product/data/models/product_model.h"
#include "features/stats/data/models/company_model.h"

#include <QTest>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Reads one value with one record's reader, throwing what the reader throws.
using Reader = std::function<void(const Json &)>;
Q_DECLARE_METATYPE(Reader)

namespace {

// Decodes fixture text with the project decoder. A fixture that does not decode stops the whole
// run through qFatal, so the later checks never run against a value other than the one the fixture
// spells out.
Json decoded(const std::string &text) {
    Json value;
    if (!JsonDecode::decode(text.data(), text.data() + text.size(), value))
        qFatal("fixture text does not decode: %s", text.c_str());
    return value;
}

// Just inside the decoder's depth limit, as the deepest value a reply or frame can bring.
constexpr int kDeep = JsonDecode::kMaxJsonDepth - 8;

// Builds kDeep opening brackets around the single number 1. Going through decoded means a nesting
// past the decoder's limit would stop the run instead of quietly testing a shallower value.
Json deepArray() {
    std::string text(kDeep, '[');
    text += "1";
    text.append(kDeep, ']');
    return decoded(text);
}

// Each level is an object whose only member "id" holds the next level. A reader that looks up "id"
// finds an object instead of a number at every depth but the last.
Json deepObject() {
    std::string text;
    for (int i = 0; i < kDeep; ++i)
        text += "{\"id\":";
    text += "1";
    text.append(kDeep, '}');
    return decoded(text);
}

// Repeats one element 10000 times, so a reader that loops over a list meets it that many times.
Json longList(const Json &element) {
    Json list = Json::array();
    for (int i = 0; i < 10000; ++i)
        list.push_back(element);
    return list;
}

// Values as a server could send them: wrong kinds, null, numbers at and past every range, texts that
// look like numbers, deep nesting and long lists.
std::vector<std::pair<const char *, Json>> hostileValues() {
    // Each entry pairs a row label with the value. The label is the text itself, or a name for the
    // built values.
    std::vector<std::pair<const char *, Json>> values;
    // Covers the well-known 64-bit edges: 9223372036854775807 is the largest qint64 and the next
    // number is one past it. -9223372036854775808 is the smallest qint64 and the next number is
    // one below it. 18446744073709551615 is the largest unsigned 64-bit value and the next number
    // is one past it. The quoted entries are texts that only look like numbers.
    for (const char *text :
         {"null", "true", "false", "0", "-1", "4.0", "1.5", "\"\"", "\"text\"", "\"4\"", "\"NaN\"", "\"nan\"",
          "\"Infinity\"", "\"-inf\"", "\"1e999\"", "\"  41.3 \"", "\"0x1A\"", "[]", "{}", "[1, \"a\", null]",
          "{\"id\": 1, \"name\": \"x\", \"url\": \"u\"}", "1e308", "-1e308", "5e-324", "9223372036854775807",
          "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
          "18446744073709551616", "123456789012345678901234567890"})
        values.emplace_back(text, decoded(text));
    // The long text is built as a Json value directly, so 50000 characters need no escaping or
    // decoding.
    values.emplace_back("long text", Json(std::string(50000, 'x')));
    values.emplace_back("deep array", deepArray());
    values.emplace_back("deep object", deepObject());
    values.emplace_back("10000 numbers", longList(Json(7)));
    values.emplace_back("10000 texts", longList(Json("t")));
    // Each element has the id, name and url members that category and image records carry.
    values.emplace_back("10000 objects", longList(decoded("{\"id\": 1, \"name\": \"x\", \"url\": \"/u\"}")));
    return values;
}

// The places of a record where a value can stand: every member and list element, at any depth.
void collectPlaces(const Json &value, const Json::json_pointer &at, std::vector<Json::json_pointer> &out) {
    // Walks the value depth first and records each place before the places inside it. For
    // {"a":{"b":1}}, this gives /a and then /a/b. The root is never added, because the caller
    // tries the whole record separately.
    if (value.is_object()) {
        for (const auto &[key, member] : value.items()) {
            out.push_back(at / key);
            collectPlaces(member, at / key, out);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            out.push_back(at / i);
            collectPlaces(value[i], at / i, out);
        }
    }
}

// The record is dropped. Only whether fromJson returns or throws matters to the test.
template <typename Record> Reader reader() {
    return [](const Json &json) { (void)Record::fromJson(json); };
}

} // namespace

class TestRecordReaders : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a reader with a good record written as JSON text. The good records fill their
    // nested objects and lists so that collectPlaces reaches the members inside them too.
    void hostileValuesGiveARecordOrAParseError_data() {
        QTest::addColumn<Reader>("read");
        QTest::addColumn<QString>("good");
        QTest::newRow("Product") << reader<Product>()
                                 << R"({"id": 1, "name": "Olma", "category": {"id": 2, "name": "Meva"},
            "price": 1200, "quantity": 3, "description": "d", "seller_phone": "998", "owner_phone": "998",
            "status": "approved", "status_text": "ok", "created_at": "2025-01-02",
            "images": [{"id": 1, "url": "/m/a.png", "is_main": true}], "image": "/m/b.png",
            "video_url": "/v.mp4"})";
        QTest::newRow("ProductCategory") << reader<ProductCategory>() << R"({"id": 1, "name": "Meva"})";
        QTest::newRow("Company") << reader<Company>()
                                 << R"({"profile_id": 1, "user_id": 2, "name": "Acme", "category": "c",
            "activity": "a", "region": "r", "district": "d", "phone": "p", "image": "/i.png", "rating": 5,
            "joined_date": "2025"})";
        QTest::newRow("CompanyDetail") << reader<CompanyDetail>()
                                       << R"({"profile_id": 1, "user_id": 2, "organization_name": "Acme",
            "description": "d", "category": {"id": 1, "name": "c"}, "activity_type": {"id": 2, "name": "a"},
            "region": "r", "district": "d", "address": "a", "location": {"lat": 41.3, "long": "69.2"},
            "phone": "p", "director": "x", "founding_year": "2015", "images": [{"id": 1, "url": "/u.png"}],
            "video_url": "v", "joined_date": "j"})";
        QTest::newRow("UserProfile") << reader<UserProfile>()
                                     << R"({"id": 1, "organization_name": "o", "role": "Seller",
            "organization_category_id": 1, "activity_type_id": 2, "founding_year": "2015-01-01",
            "latitude": "41.3", "longitude": 69.2, "region": 1, "district": 2, "legal_address": "a",
            "INN": "1", "MFO": "2", "contact_phone": "3", "director_name": "d",
            "images": [{"id": 3, "url": "/p.png"}], "video_url": "v", "status": "s", "status_text": "t",
            "organization_category_name": "n", "activity_type_name": "m", "P_C": "pc"})";
        QTest::newRow("Region") << reader<Region>() << R"({"id": 1, "name": "Andijon"})";
        QTest::newRow("District") << reader<District>() << R"({"id": 1, "name": "Chilonzor"})";
        QTest::newRow("OrganizationCategory") << reader<OrganizationCategory>() << R"({"id": 1, "name": "MChJ"})";
        QTest::newRow("ActivityType") << reader<ActivityType>() << R"({"id": 1, "name": "Savdo"})";
        // Also calls localPath() on the read message, so that accessor meets the hostile values as
        // well. reply_to nests two levels, so hostile values also land in a reply of a reply.
        QTest::newRow("Message") << Reader([](const Json &json) { (void)Message::fromJson(json).localPath(); })
                                 << R"({"id": "m1", "sender_id": 5, "content": "Salom", "message_type": "text",
            "file_url": "/f", "file_meta": {"local_path": "/tmp/a.png", "size": 1}, "status": "sent",
            "created_at": "2025", "is_me": true,
            "reply_to": {"id": "m0", "sender_id": 6, "content": "Hi", "reply_to": {"id": "m", "sender_id": 1}}})";
        QTest::newRow("Conversation") << reader<Conversation>()
                                      << R"({"id": "c1", "other_user_id": 7, "other_user_name": "Ali",
            "last_message": "x", "last_message_time": "t", "unread_count": 2})";
        QTest::newRow("PendingProfile") << reader<PendingProfile>()
                                        << R"({"profile_id": 1, "username": "u", "organization_name": "o",
            "organization_category": "c", "phone": "p", "inn": "i", "region": "r", "updated_at": "t",
            "status": "pending"})";
        // Besides reading the record, passes its category and activityType through nameOf, so the
        // code behind those calls meets every hostile value too.
        QTest::newRow("ModeratorProfileDetail")
            << Reader([](const Json &json) {
                   const ModeratorProfileDetail detail = ModeratorProfileDetail::fromJson(json);
                   (void)ModeratorProfileDetail::nameOf(detail.category);
                   (void)ModeratorProfileDetail::nameOf(detail.activityType);
               })
            << R"({"profile_id": 1, "user_id": 2, "organization_name": "o", "category": {"name": "c"},
            "activity_type": {"name": "a"}, "region": "r", "district": "d", "address": "a", "phone": "p",
            "director": "x", "founding_year": "2015", "description": "d", "location": {"lat": 1},
            "video_url": "v", "joined_date": "j", "images": [{"id": 1, "url": "u"}]})";
    }

    void hostileValuesGiveARecordOrAParseError() {
        QFETCH(Reader, read);
        QFETCH(QString, good);
        // The good record must read without throwing first. Otherwise a refusal later on could
        // come from the record itself rather than from the swapped-in value.
        const Json base = decoded(good.toStdString());
        read(base); // the good record reads

        // Static, so the long lists and deep values are built once and shared by every row. This
        // only works because each swap below is undone before the next place is tried.
        static auto values = hostileValues();
        std::vector<Json::json_pointer> places;
        collectPlaces(base, Json::json_pointer(), places);
        // Counts the inputs refused with ParseError. The final check needs at least one, so a
        // reader that accepts everything does not pass.
        int refused = 0;
        // A ParseError counts as a refusal. Any other std::exception fails the row, naming the
        // place and the value that caused it.
        auto attempt = [&](const Json &input, const std::string &what) {
            try {
                read(input);
            } catch (const ParseError &) {
                ++refused;
            } catch (const std::exception &e) {
                QFAIL(qPrintable(QString::fromStdString(what) + ": not a ParseError: " + e.what()));
            }
        };
        for (auto &[name, value] : values) {
            // The value first replaces the whole record, then each place in turn.
            attempt(value, std::string("the whole record as ") + name);
            for (const Json::json_pointer &place : places) {
                // The value is swapped in and out rather than copied: the long lists stay one copy.
                Json input = base;
                // Swapping puts the hostile value into the copy and the replaced member into the
                // shared list. The second swap reverses this, so the next place gets the hostile
                // value back unchanged.
                input[place].swap(value);
                attempt(input, place.to_string() + " as " + name);
                input[place].swap(value);
            }
        }
        // A reader must refuse at least one hostile input, which proves the ParseError path was
        // reached.
        QVERIFY(refused > 0);
    }

    // What the readers make of numbers and texts at the edges, where a wrong answer would be a
    // conversion out of range or a number that is none.
    void edgesReadAsTheRulesSay() {
        // Records are given only the members a case needs, so the others are left out of the
        // input.
        const auto product = [](const char *text) { return Product::fromJson(decoded(text)); };
        // One past the largest qint64 is refused as an id, and so is a floating number like 1e300.
        QVERIFY_THROWS_EXCEPTION(ParseError, product(R"({"id": 9223372036854775808, "name": "a"})"));
        QVERIFY_THROWS_EXCEPTION(ParseError, product(R"({"id": 1e300, "name": "a"})"));
        // The smallest qint64 reads exactly, with no loss through a floating conversion.
        QCOMPARE(product(R"({"id": -9223372036854775808, "name": "a"})").id,
                 std::numeric_limits<qint64>::min());
        // A category id past the whole-number range is refused like every other whole number.
        QVERIFY_THROWS_EXCEPTION(ParseError, product(R"({"id": 1, "name": "a", "category": 18446744073709551615})"));
        // Category given as a bare number rather than an object is read into categoryId, and the
        // largest qint64 is kept exactly.
        QCOMPARE(product(R"({"id": 1, "name": "a", "category": 9223372036854775807})").categoryId,
                 std::numeric_limits<qint64>::max());
        // The price member is kept as text, so the number 1e308 comes back spelled "1e+308".
        QCOMPARE(product(R"({"id": 1, "name": "a", "price": 1e308})").price, QStringLiteral("1e+308"));

        const auto profile = [](const char *text) { return UserProfile::fromJson(decoded(text)); };
        // Texts naming a number that is none give an empty latitude and longitude instead of a
        // refusal.
        const UserProfile notNumbers = profile(R"({"latitude": "NaN", "longitude": "Infinity"})");
        QVERIFY(!notNumbers.latitude && !notNumbers.longitude);
        // The text "1e999" is past the double range and gives no latitude, while the number 1e308
        // inside the range is kept.
        QVERIFY(!profile(R"({"latitude": "1e999"})").latitude);
        QCOMPARE(profile(R"({"latitude": 1e308})").latitude.value_or(0), 1e308);
        // A region id past every 64-bit range is refused, even with no other member present.
        QVERIFY_THROWS_EXCEPTION(ParseError, profile(R"({"region": 18446744073709551615})"));

        // The location reader treats the texts "nan" and "-inf" the same way, leaving both
        // coordinates empty.
        const CompanyLocation location = CompanyLocation::fromJson(decoded(R"({"lat": "nan", "long": "-inf"})"));
        QVERIFY(!location.latitude && !location.longitude);
        // An unread count of 1e20 is refused rather than converted.
        QVERIFY_THROWS_EXCEPTION(ParseError,
                                 Conversation::fromJson(decoded(R"({"id": "c", "other_user_id": 1,
                                     "unread_count": 1e20})")));
    }

    // A reply chain as deep as a decoded frame can hold keeps every level.
    void deepReplyChainKeepsItsLevels() {
        std::string text;
        // One level below the depth limit, so the decoder accepts the text. The innermost reply_to
        // is null and ends the chain.
        const int levels = JsonDecode::kMaxJsonDepth - 1;
        for (int i = 0; i < levels; ++i)
            text += "{\"id\": \"m\", \"sender_id\": 1, \"reply_to\": ";
        text += "null";
        text.append(levels, '}');
        const Message message = Message::fromJson(decoded(text));
        // Counts the top message and then one more for each replyTo hop. For 3 levels this is the
        // top message plus two replies, so depth is 3.
        int depth = 1;
        for (const Message *m = &message; m->replyTo; m = m->replyTo.get())
            ++depth;
        QCOMPARE(depth, levels);
    }
};

// Readers need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRecordReaders)
#include "tst_record_readers.moc"
