/*
 * Checks how processReply turns a status and a ReplyBody into a ProcessedReply: the success flag,
 * the message the user reads, the decoded data and whether the session ended. A data table drives
 * the main cases. Further tests pin server key order, integer and float kinds, and JsonDecode
 * against the JSON library's own parser. They also cover the nesting limit, a very wide object
 * with a repeated key, JsonRead::textForm, and processRawReplyAsync, which must give the same
 * result as processRawReply for a body above kWorkerDecodeBytes.
 */
#include "core/services/net/reply_processing.h"
#include "core/utils/json_read.h"

#include <QCoroTask>
#include <QTest>

class TestReplyProcessing : public QObject {
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void keepsServerKeyOrder();
    void decodedBodiesAreTakenUnchanged();
    void textForms();
    void decodeMatchesTheLibrary_data();
    void decodeMatchesTheLibrary();
    void deepNestingIsUnreadable();
    void manyKeysKeepOrderAndLastValue();
    void largeBodyThroughTheWorker();
};

namespace {
// Opens followed by as many closes, e.g. nested(3, '[', ']') is "[[[]]]".
QByteArray nested(int levels, char open, char close) {
    return QByteArray(levels, open) + QByteArray(levels, close);
}
// Each level adds the five bytes of {"a": and one closing brace, which is where levels * 6 comes
// from. For example, nestedObjects(2) is {"a":{"a":1}}.
QByteArray nestedObjects(int levels) {
    QByteArray body;
    body.reserve(levels * 6 + 2);
    for (int i = 0; i < levels; ++i)
        body += "{\"a\":";
    body += "1";
    body += QByteArray(levels, '}');
    return body;
}
} // namespace

void TestReplyProcessing::table_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sessionEnded");

    const QByteArray json = "application/json";
    const QByteArray text = "text/plain";
    const QByteArray html = "text/html; charset=utf-8";
    QTest::newRow("204 empty") << 204 << text << QByteArray() << false << "Bo'sh javob" << false;
    QTest::newRow("200 empty json type") << 200 << json << QByteArray() << false << "Bo'sh javob" << false;
    // Blanks before the "<" still mark the body as an HTML page.
    QTest::newRow("200 html after blanks") << 200 << html << QByteArray("  <html><body>x</body></html>")
                                           << false << "Server xatosi (HTML): 200" << false;
    // Only an HTML 404 ends the session here. The table expects its status code reported as 401.
    QTest::newRow("404 html ends session") << 404 << html << QByteArray("\n<!DOCTYPE html><html></html>")
                                           << false << "Sessiya tugadi. Iltimos qayta kiring." << true;
    QTest::newRow("500 html") << 500 << html << QByteArray("<h1>Server Error</h1>") << false
                              << "Server xatosi (HTML): 500" << false;
    QTest::newRow("404 json detail") << 404 << json << QByteArray(R"({"detail":"Not found."})") << false
                                     << "detail: Not found." << false;
    QTest::newRow("400 two field errors")
        << 400 << json << QByteArray(R"({"phone_number":["Bu raqam band."],"password":["Juda qisqa."]})")
        << false << "phone_number: [Bu raqam band.]\npassword: [Juda qisqa.]" << false;
    // A 401 carrying JSON is an ordinary failure, with its fields as the message.
    QTest::newRow("401 json is no session end") << 401 << json << QByteArray(R"({"detail":"Unauthorized"})")
                                                << false << "detail: Unauthorized" << false;
    // The body is decoded as JSON even under a text/plain type.
    QTest::newRow("200 json in text body")
        << 200 << text << QByteArray(R"({"ok": true})") << true << QString() << false;
    QTest::newRow("500 plain text") << 500 << text << QByteArray("Internal Server Error") << false
                                    << "Server xatosi (JSON emas): 500" << false;
    QTest::newRow("200 broken json with json type")
        << 200 << json << QByteArray("{\"a\":") << false << "Server xatosi (JSON emas): 200" << false;
    // A non-object JSON error is shown through its text form, with strings unquoted.
    QTest::newRow("500 json list") << 500 << json << QByteArray(R"(["a", 1, null])") << false
                                   << "Xatolik: [a, 1, null]" << false;
    QTest::newRow("400 json number") << 400 << json << QByteArray("42") << false << "Xatolik: 42" << false;
    QTest::newRow("403 nested object") << 403 << json << QByteArray(R"({"errors":{"a":1.5,"b":false}})")
                                       << false << "errors: {a: 1.5, b: false}" << false;
    // A status outside the usual range is still read like any other reply.
    QTest::newRow("600 is still a reply")
        << 600 << json << QByteArray(R"({"detail":"odd"})") << false << "detail: odd" << false;
}

void TestReplyProcessing::table() {
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(bool, sessionEnded);

    const ProcessedReply r = processReply(status, ReplyBody::fromRaw(contentType, body));
    QCOMPARE(r.result.success, success);
    QCOMPARE(r.result.message, message);
    QCOMPARE(r.sessionEnded, sessionEnded);
    // A status code is set only when the session ended, and then it is always 401, whatever status
    // the server sent.
    QCOMPARE(r.result.statusCode.has_value(), sessionEnded);
    if (sessionEnded)
        QCOMPARE(*r.result.statusCode, 401);
}

void TestReplyProcessing::keepsServerKeyOrder() {
    const ProcessedReply r = processReply(
        400, ReplyBody::fromRaw("application/json", R"({"zeta":"z","alpha":"a","mid":["x","y"]})"));
    QCOMPARE(r.result.message, QStringLiteral("zeta: z\nalpha: a\nmid: [x, y]"));

    const ProcessedReply ok = processReply(200, ReplyBody::fromRaw("application/json", R"({"b":1,"a":2})"));
    QVERIFY(ok.result.success);
    // The decoded data keeps "b" before "a" when dumped back.
    QCOMPARE(QString::fromStdString(ok.result.data.dump()), QStringLiteral(R"({"b":1,"a":2})"));
}

void TestReplyProcessing::decodedBodiesAreTakenUnchanged() {
    // Whole numbers stay whole, decimals stay decimals.
    const ProcessedReply r =
        processReply(200, ReplyBody::fromRaw("application/json", R"({"id":4,"price":4.0})"));
    QVERIFY(r.result.success);
    QVERIFY(r.result.data["id"].is_number_integer());
    QVERIFY(r.result.data["price"].is_number_float());

    // A JSON text is a text body: "<" at its start is an HTML page.
    const ProcessedReply s = processReply(404, ReplyBody::fromRaw("application/json", R"("<html></html>")"));
    QVERIFY(s.sessionEnded);
}

void TestReplyProcessing::textForms() {
    // Strings lose their quotes, and objects and arrays are written with braces, brackets and ", "
    // between members.
    QCOMPARE(JsonRead::textForm(Json::parse(R"({"a":[1,2.5,"x",null,true],"b":{}})")),
             QStringLiteral("{a: [1, 2.5, x, null, true], b: {}}"));
    QCOMPARE(JsonRead::textForm(Json("plain")), QStringLiteral("plain"));
}

void TestReplyProcessing::decodeMatchesTheLibrary_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("scalars") << QByteArray(
        R"([1, -2, 3.5, 1e3, 18446744073709551615, true, false, null, "t\u00e9"])");
    QTest::newRow("duplicate key: first place, later value") << QByteArray(R"({"a":1,"b":2,"a":{"x":[3]}})");
    QTest::newRow("nested duplicates") << QByteArray(R"({"o":{"k":1,"k":2},"o":{"k":3}})");
    QTest::newRow("empty containers") << QByteArray(R"({"a":{},"b":[],"c":[{}]})");
    // Forty members over 25 key names, so k0 to k14 appear twice. For example, i = 27 writes
    // "k2":27 after "k2":2.
    QByteArray wide = "{";
    for (int i = 0; i < 40; ++i)
        wide += "\"k" + QByteArray::number(i % 25) + "\":" + QByteArray::number(i) + ",";
    wide += "\"end\":0}";
    QTest::newRow("duplicates in a wide object") << wide;
}

void TestReplyProcessing::decodeMatchesTheLibrary() {
    QFETCH(QByteArray, text);
    Json ours;
    // Equal dumps mean equal values and equal member order.
    QVERIFY(JsonDecode::decode(text.constBegin(), text.constEnd(), ours));
    const Json library = Json::parse(text.constBegin(), text.constEnd());
    QCOMPARE(QString::fromStdString(ours.dump()), QString::fromStdString(library.dump()));
    // A truncated value, a trailing comma, text after the value, empty input and a missing colon
    // must each fail.
    for (const char *broken : {"{\"a\":", "[1,]", "{} x", "", "{\"a\" 1}"}) {
        Json value;
        QVERIFY2(!JsonDecode::decode(broken, broken + qstrlen(broken), value), broken);
    }
}

void TestReplyProcessing::deepNestingIsUnreadable() {
    // As deep as the toolkit's own reader goes, and one level more.
    const ProcessedReply ok =
        processReply(200, ReplyBody::fromRaw("application/json", nested(1024, '[', ']')));
    QVERIFY(ok.result.success);
    for (const QByteArray &hostile :
         {nested(1025, '[', ']'), nestedObjects(1025), nested(200000, '[', ']'), nestedObjects(100000)}) {
        const ProcessedReply r = processReply(200, ReplyBody::fromRaw("application/json", hostile));
        QVERIFY(!r.result.success);
        QCOMPARE(r.result.message, QStringLiteral("Server xatosi (JSON emas): 200"));
        // The same text arriving as plain text is refused the same way.
        const ProcessedReply t = processReply(200, ReplyBody::fromRaw("text/plain", hostile));
        QCOMPARE(t.result.message, QStringLiteral("Server xatosi (JSON emas): 200"));
    }
}

void TestReplyProcessing::manyKeysKeepOrderAndLastValue() {
    QByteArray body = "{";
    // Keys run downward from key199999 to key0, with values 0 upward. A final member repeats key5
    // with a new value.
    for (int i = 0; i < 200000; ++i)
        body += "\"key" + QByteArray::number(199999 - i) + "\":" + QByteArray::number(i) + ",";
    body += "\"key5\":\"again\"}";
    const ProcessedReply r = processReply(200, ReplyBody::fromRaw("application/json", body));
    QVERIFY(r.result.success);
    // The repeated key5 replaces the earlier value instead of adding a member, so 200000 remain.
    QCOMPARE(r.result.data.size(), std::size_t(200000));
    const auto &members = r.result.data.get_ref<const Json::object_t &>();
    QVERIFY(members.begin()->first == std::string("key199999"));
    QVERIFY((members.end() - 1)->first == std::string("key0"));
    QVERIFY(r.result.data["key5"] == Json("again"));
    // key4 to key0 follow key5, five members, so key5 sits at end() - 6.
    QVERIFY((members.end() - 6)->first == std::string("key5")); // still in its first place
}

void TestReplyProcessing::largeBodyThroughTheWorker() {
    QByteArray body = "[";
    // Elements are added until the body passes kWorkerDecodeBytes. Each element keeps "b" before
    // "a".
    for (int i = 0; body.size() <= kWorkerDecodeBytes; ++i)
        body += (i ? "," : "") + QByteArray(R"({"b":)") + QByteArray::number(i) + R"(,"a":"x"})";
    body += "]";
    const ProcessedReply direct = processRawReply(200, "application/json", body);
    const ProcessedReply viaWorker = QCoro::waitFor(processRawReplyAsync(200, "application/json", body));
    QVERIFY(viaWorker.result.success);
    // The worker's decode must match the direct one in both values and order.
    QVERIFY(viaWorker.result.data == direct.result.data);
    const ProcessedReply html = QCoro::waitFor(
        processRawReplyAsync(404, "text/html", "<html>" + QByteArray(300 * 1024, ' ') + "</html>"));
    QVERIFY(html.sessionEnded);
}

QTEST_GUILESS_MAIN(TestReplyProcessing)
#include "tst_reply_processing.moc"
