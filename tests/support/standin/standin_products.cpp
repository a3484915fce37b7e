// Products: the category list, the seller's own products, one product by id, adding, updating and
// deleting through multipart forms. Photos and videos are kept by storeMedia and served under /media/.
#include "standin/standin_products.h"

#include "standin/standin_forms.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTimeZone>

namespace {

// A shortcut to the products area in the shared state; every handler below reaches the catalogue
// through it.
StandinProductsState &productsOf(StandinState &state) {
    return state.area<StandinProductsState>();
}

// The service's time stamps: local time of Tashkent with its offset.
std::string timestamp(const QDateTime &when) {
    // Shifts any instant to a fixed offset five hours ahead of UTC and writes ISO text with
    // milliseconds. So 10:00:00 UTC is written as 15:00:00.000 followed by +05:00.
    return toStd(when.toOffsetFromUtc(5 * 3600).toString(Qt::ISODateWithMs));
}

std::optional<double> decimalField(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Reads the product form into `changes`; on an add every field is required, on an update only the
// fields sent are checked.
void readProductForm(StandinProductsState &area, const StandinRequest &request, bool adding, Json &changes,
                     Json &errors) {
    // A field is reported as required when it is absent on an add, or present but blank in either
    // mode. On an update, an absent field returns nothing without an error, so the stored value
    // stays.
    auto required = [&](const char *field) -> std::optional<QString> {
        const std::optional<QString> text = request.field(QString::fromLatin1(field));
        if ((!text && adding) || (text && text->trimmed().isEmpty())) {
            addError(errors, QString::fromLatin1(field), QString::fromUtf8(kStandinRequired));
            return std::nullopt;
        }
        return text;
    };
    // Every field is checked even after an earlier one failed, so one reply lists all of the
    // form's errors.
    if (const auto name = required("name"))
        changes["name"] = toStd(*name);
    if (const auto description = required("description"))
        changes["description"] = toStd(*description);
    if (const auto category = required("category")) {
        const std::optional<qint64> id = parseWholeNumber(*category);
        // The lookup runs only when the id parsed. A non-number gets the whole-number error; a
        // number with no category entry gets the error that names it, e.g. "9".
        const Json *entry = id ? findById(area.categories, *id) : nullptr;
        if (!id)
            addError(errors, QStringLiteral("category"), QStringLiteral("Butun son kiriting."));
        else if (!entry)
            addError(errors, QStringLiteral("category"),
                     QStringLiteral("Noto'g'ri qiymat \"") + QString::number(*id) +
                         QStringLiteral("\" - obyekt mavjud emas."));
        else
            changes["category"] = *entry;
    }
    if (const auto price = required("price")) {
        const std::optional<double> value = decimalField(*price);
        if (!value)
            addError(errors, QStringLiteral("price"), QStringLiteral("Haqiqiy son kiriting."));
        else if (*value <= 0)
            addError(errors, QStringLiteral("price"),
                     QStringLiteral("Ushbu qiymat 0 dan katta bo'lishi kerak."));
        else
            changes["price"] = toStd(QString::number(*value, 'f', 2));
    }
    if (const auto quantity = required("quantity")) {
        const std::optional<qint64> value = parseWholeNumber(*quantity);
        if (!value)
            addError(errors, QStringLiteral("quantity"), QStringLiteral("Butun son kiriting."));
        else if (*value < 0)
            addError(errors, QStringLiteral("quantity"),
                     QStringLiteral("Ushbu qiymat 0 dan kichik bo'lmasligi kerak."));
        else
            changes["quantity"] = *value;
    }
    // seller_phone is optional and kept exactly as sent.
    if (const auto phone = request.field(QStringLiteral("seller_phone")))
        changes["seller_phone"] = toStd(*phone);
}

// Stores one uploaded image under "products" and gives it the next product image id. It is marked
// non-main here; applyFiles then picks the main one.
Json storedImage(StandinState &state, const StandinPart &part) {
    Json image = Json::object();
    image["id"] = productsOf(state).nextImageId++;
    image["url"] =
        toStd(state.storeMedia(QStringLiteral("products"), part.filename, part.contentType, part.body));
    image["is_main"] = false;
    return image;
}

void applyFiles(StandinState &state, const StandinRequest &request, Json &record) {
    // Only file parts count, and new images are appended after the ones the record already holds.
    for (const StandinPart &part : request.partsNamed(QStringLiteral("images"))) {
        if (part.isFile())
            record["images"].push_back(storedImage(state, part));
    }
    // Afterwards only the first image in the list is main. So when the old main image is deleted
    // on an update, the next remaining one takes its place.
    if (!record["images"].empty()) {
        for (Json &image : record["images"])
            image["is_main"] = false;
        record["images"][0]["is_main"] = true;
    }
    // Each video file part overwrites video_url, so the last one sent is kept. Sending none leaves
    // the old video in place.
    for (const StandinPart &part : request.partsNamed(QStringLiteral("video_file"))) {
        if (part.isFile())
            record["video_url"] = toStd(state.storeMedia(QStringLiteral("products/videos"), part.filename,
                                                         part.contentType, part.body));
    }
}

// Checks run in order: session, multipart body, then form fields. No product id is used and
// nothing is stored until all three pass.
ScriptedReply addProduct(StandinState &state, const StandinRequest &request) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    if (auto refusal = requireMultipart(request))
        return *refusal;
    StandinProductsState &area = productsOf(state);
    Json changes = Json::object();
    Json errors = Json::object();
    readProductForm(area, request, true, changes, errors);
    // On any field error, nothing is stored and the product id counter is not advanced.
    if (!errors.empty())
        return ScriptedReply::fieldErrors(errors);

    Json record = Json::object();
    record["id"] = area.nextProductId++;
    record["name"] = changes["name"];
    record["category"] = changes["category"];
    record["price"] = changes["price"];
    record["quantity"] = changes["quantity"];
    record["description"] = changes["description"];
    // A form without seller_phone gets an empty string, not null.
    record["seller_phone"] = changes.value("seller_phone", std::string());
    record["owner_phone"] = toStd(account->phone);
    // Every new product starts in the moderation queue.
    record["status"] = "pending";
    record["status_text"] = "Tekshirilmoqda";
    record["created_at"] = timestamp(QDateTime::currentDateTimeUtc());
    record["images"] = Json::array();
    record["video_url"] = nullptr;
    applyFiles(state, request, record);
    area.products.append(StandinProduct{account->id, record});
    // A created product answers 201 with the full record, including the stored image addresses.
    return ScriptedReply::json(record, 201);
}

ScriptedReply updateProduct(StandinState &state, const StandinRequest &request, const QString &idText) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    if (auto refusal = requireMultipart(request))
        return *refusal;
    StandinProductsState &area = productsOf(state);
    const std::optional<qint64> id = parseWholeNumber(idText);
    // An unparsable id, an unknown id and another seller's product all answer the same 404, before
    // the form is read.
    StandinProduct *product = id ? area.find(*id) : nullptr;
    if (!product || product->ownerId != account->id)
        return ScriptedReply::detail(QStringLiteral("Mahsulot topilmadi."), 404);

    Json changes = Json::object();
    Json errors = Json::object();
    readProductForm(area, request, false, changes, errors);
    QList<qint64> removedIds;
    // Every delete_image_ids part must be a whole number. Ids that match no image are ignored.
    for (const StandinPart &part : request.partsNamed(QStringLiteral("delete_image_ids"))) {
        if (const std::optional<qint64> removed = parseWholeNumber(part.text()))
            removedIds.append(*removed);
        else
            addError(errors, QStringLiteral("delete_image_ids"), QStringLiteral("Butun son kiriting."));
    }
    // Validation finishes before the record is touched, so a refused update leaves the product
    // unchanged.
    if (!errors.empty())
        return ScriptedReply::fieldErrors(errors);

    Json &record = product->record;
    // Only fields sent in the form are copied over; the others keep their values.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record[it.key()] = it.value();
    // Images are filtered before new files are added. So an id listed for deletion cannot remove
    // an image uploaded in the same request.
    Json images = Json::array();
    for (const Json &image : record["images"]) {
        if (!removedIds.contains(image.value("id", qint64(-1))))
            images.push_back(image);
    }
    record["images"] = images;
    applyFiles(state, request, record);
    // An edited product goes back to the moderators.
    record["status"] = "pending";
    record["status_text"] = "Tekshirilmoqda";
    return ScriptedReply::json(record);
}

// A seller may view only their own products, while a moderator may view any. Other sellers get the
// same 404 as for an unknown id.
ScriptedReply productById(StandinState &state, const StandinRequest &request, const QString &idText) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    const std::optional<qint64> id = parseWholeNumber(idText);
    StandinProduct *product = id ? productsOf(state).find(*id) : nullptr;
    // Sellers see their own products; moderators see every one.
    if (!product || (product->ownerId != account->id && account->role != QLatin1String("moderator")))
        return ScriptedReply::detail(QStringLiteral("Mahsulot topilmadi."), 404);
    return ScriptedReply::json(product->record);
}

ScriptedReply deleteProduct(StandinState &state, const StandinRequest &request, const QString &idText) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    StandinProductsState &area = productsOf(state);
    const std::optional<qint64> id = parseWholeNumber(idText);
    // When the id fails to parse, the loop never runs and the request falls through to 404. Only
    // the owner may delete; a moderator also gets 404 here.
    for (qsizetype i = 0; id && i < area.products.size(); ++i) {
        const StandinProduct &product = area.products.at(i);
        if (product.record["id"] == *id && product.ownerId == account->id) {
            // removeAt shifts the later products down, so the handler returns at once.
            area.products.removeAt(i);
            return ScriptedReply::detail(QStringLiteral("Mahsulot o'chirildi."), 200);
        }
    }
    return ScriptedReply::detail(QStringLiteral("Mahsulot topilmadi."), 404);
}

ScriptedReply myProducts(StandinState &state, const StandinRequest &request) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    const StandinProductsState &area = productsOf(state);
    Json list = Json::array();
    for (const StandinProduct *product : area.ownedBy(account->id))
        list.push_back(product->record);
    // pagedList picks the shape: a bare array, or a single page whose count is the list length and
    // whose next and previous links are null.
    if (!area.pagedList)
        return ScriptedReply::json(list);
    Json page = Json::object();
    page["count"] = list.size();
    page["next"] = nullptr;
    page["previous"] = nullptr;
    page["results"] = list;
    return ScriptedReply::json(page);
}

// A demo photo: a diagonal gradient with a light frame, so each product's photo is told apart.
QByteArray demoPhoto(const QColor &from, const QColor &to) {
    // Made once per pair of colours: every test that seeds the demo reuses them.
    static QHash<QString, QByteArray> made;
    // The cache key joins both colour names in "#rrggbb" form, so only the exact same pair is
    // reused. The static cache lasts for the whole test process.
    const QString key = from.name() + to.name();
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    // Draws a 480 by 320 gradient with a white ring and a faint fill centred at (240, 160), then
    // encodes it to PNG in memory.
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 320);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 150), 6));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawEllipse(QPoint(240, 160), 90, 90);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    made.insert(key, bytes);
    return bytes;
}

} // namespace

// Searches the records by id. The pointer points into the products list, so adding or removing
// products may leave it dangling.
StandinProduct *StandinProductsState::find(qint64 id) {
    for (StandinProduct &product : products) {
        if (product.record["id"] == id)
            return &product;
    }
    return nullptr;
}

// Keeps list order; an account with no products gives an empty list.
QList<const StandinProduct *> StandinProductsState::ownedBy(int accountId) const {
    QList<const StandinProduct *> owned;
    for (const StandinProduct &product : products) {
        if (product.ownerId == accountId)
            owned.append(&product);
    }
    return owned;
}

// The match ignores case, so "pending" and "PENDING" both qualify. A missing or non-string status,
// or another word such as "Tekshirilmoqda", does not.
QList<StandinProduct *> StandinProductsState::pending() {
    QList<StandinProduct *> queue;
    for (StandinProduct &product : products) {
        const Json &status = product.record["status"];
        if (status.is_string() && fromStd(status.get<std::string>()).toLower() == QLatin1String("pending"))
            queue.append(&product);
    }
    return queue;
}

void registerProductRoutes(StandinRoutes &routes, StandinState &state) {
    StandinState *s = &state;
    // The category list needs no session.
    routes.add("GET", QStringLiteral("/api/categories/"), [s](const StandinRequest &, const QStringList &) {
        return ScriptedReply::json(productsOf(*s).categories);
    });
    routes.add("GET", QStringLiteral("/api/products/my-products/"),
               [s](const StandinRequest &request, const QStringList &) { return myProducts(*s, request); });
    routes.add("POST", QStringLiteral("/api/products/"),
               [s](const StandinRequest &request, const QStringList &) { return addProduct(*s, request); });
    // "<id>" is passed as the first argument. args.value(0) gives an empty string when it is
    // absent, which fails to parse and answers 404.
    routes.add("GET", QStringLiteral("/api/products/<id>/"),
               [s](const StandinRequest &request, const QStringList &args) {
                   return productById(*s, request, args.value(0));
               });
    routes.add("POST", QStringLiteral("/api/products/<id>/update/"),
               [s](const StandinRequest &request, const QStringList &args) {
                   return updateProduct(*s, request, args.value(0));
               });
    routes.add("DELETE", QStringLiteral("/api/products/<id>/delete/"),
               [s](const StandinRequest &request, const QStringList &args) {
                   return deleteProduct(*s, request, args.value(0));
               });
}

// Categories get ids 1 to 5 in the order listed, and the seeds below refer to them by those ids.
void seedProductData(StandinState &state) {
    StandinProductsState &area = productsOf(state);
    static const char *const categories[] = {"Meva va sabzavotlar", "Sut va sut mahsulotlari",
                                             "Don va un mahsulotlari", "Elektronika",
                                             "Qurilish materiallari"};
    area.categories = Json::array();
    int categoryId = 1;
    for (const char *name : categories)
        area.categories.push_back(namedEntry(categoryId++, name));

    // Without the demo seller account, only the categories are seeded.
    StandinAccount *seller = state.accountByPhone(QStringLiteral("998901234567"));
    if (!seller)
        return;

    struct Seed {
        const char *name;
        int category;
        Json price;
        int quantity;
        const char *status; // null: the service sent no status
        const char *statusText;
        int daysAgo; // -1: no creation time
        int photos;
        QColor from;
        QColor to;
    };
    // The rows differ in shape. Prices are text or plain numbers, status words vary in spelling
    // and case, one row has no status or creation time, and one quantity is 0.
    const Seed seeds[] = {
        {"Olma (Golden)", 1, "12000.00", 500, "approved", "Tasdiqlangan", 2, 2, QColor(214, 170, 40),
         QColor(120, 80, 10)},
        {"Pomidor", 1, "9500.00", 320, "pending", "Tekshirilmoqda", 1, 1, QColor(220, 60, 50),
         QColor(110, 20, 20)},
        {"Sut 3.2%", 2, "11000.50", 150, "ACTIVE", "Faol", 9, 1, QColor(235, 235, 230),
         QColor(150, 170, 190)},
        {"Qatiq", 2, 8000, 80, "Tekshirilmoqda", "Tekshirilmoqda", 14, 1, QColor(240, 230, 210),
         QColor(160, 140, 110)},
        {"Bug'doy uni, oliy nav", 3, "185000.00", 40, "pending", "Tekshirilmoqda", 23, 3,
         QColor(230, 200, 150), QColor(140, 100, 50)},
        {"Guruch (Lazer)", 3, "26000.00", 0, "rejected", "Rad etilgan", 37, 1, QColor(245, 240, 225),
         QColor(170, 160, 130)},
        {"Samsung TV 55\"", 4, 7400000, 6, "tasdiqlandi", "Tasdiqlangan", 52, 2, QColor(30, 40, 60),
         QColor(0, 173, 181)},
        {"Simsiz quloqchin", 4, "350000.00", 25, "pending", "Tekshirilmoqda", 68, 1, QColor(60, 60, 70),
         QColor(200, 120, 40)},
        {"Sement M400", 5, "52000.00", 1200, "approved", "Tasdiqlangan", 95, 1, QColor(150, 150, 150),
         QColor(70, 70, 75)},
        {"G'isht (pishgan)", 5, "1450.00", 20000, "rejected", "Rad etilgan", 130, 1, QColor(190, 90, 50),
         QColor(110, 40, 20)},
        {"Uzum (Kishmish)", 1, "18000.00", 210, "hidden", "Yashirilgan", 170, 1, QColor(120, 40, 120),
         QColor(50, 10, 60)},
        {"Qovun (Mirzachul)", 1, "15000.00", 90, nullptr, nullptr, -1, 1, QColor(230, 210, 90),
         QColor(120, 140, 40)},
    };

    const QDateTime now = state.demoNow();
    int index = 0;
    for (const Seed &seed : seeds) {
        Json record = Json::object();
        record["id"] = area.nextProductId++;
        record["name"] = seed.name;
        // The dereference relies on every seed category being one of ids 1 to 5 seeded above.
        record["category"] = *findById(area.categories, seed.category);
        record["price"] = seed.price;
        record["quantity"] = seed.quantity;
        record["description"] =
            std::string(seed.name) + " - sifatli mahsulot, ulgurji va chakana savdo uchun.";
        // Rows 0, 3, 6 and 9 get a null seller_phone; the rest get a formatted number.
        record["seller_phone"] = index % 3 == 0 ? Json(nullptr) : Json("+998 90 123 45 67");
        record["owner_phone"] = toStd(seller->phone);
        if (seed.status)
            record["status"] = seed.status;
        if (seed.statusText)
            record["status_text"] = seed.statusText;
        // For example, the row at index 2 with daysAgo 9 is stamped 9 days plus 7400 seconds (2
        // times 3700) before demoNow. A daysAgo of -1 gives null.
        record["created_at"] = seed.daysAgo < 0
                                   ? Json(nullptr)
                                   : Json(timestamp(now.addDays(-seed.daysAgo).addSecs(-index * 3700)));
        Json images = Json::array();
        for (int photo = 0; photo < seed.photos; ++photo) {
            Json image = Json::object();
            image["id"] = area.nextImageId++;
            // Each photo lightens the start colour a little more: photo 0 uses lighter(100), the
            // colour unchanged, and photo 1 uses lighter(125). So one product's photos differ and
            // are cached separately.
            image["url"] = toStd(state.storeMedia(
                QStringLiteral("products"),
                QStringLiteral("photo_") + QString::number(photo + 1) + QStringLiteral(".png"), "image/png",
                demoPhoto(seed.from.lighter(100 + 25 * photo), seed.to)));
            image["is_main"] = photo == 0;
            images.push_back(image);
        }
        record["images"] = images;
        record["video_url"] = nullptr;
        area.products.append(StandinProduct{seller->id, record});
        ++index;
    }

    // A photo whose file is gone (its address answers 404).
    area.products[4].record["images"].push_back(
        Json{{"id", area.nextImageId++}, {"url", "/media/products/yoqolgan_rasm.png"}, {"is_main", false}});
    // An older record shape: one "image" text and no "images" list.
    Json &lone = area.products[9].record;
    // The positions 4, 6 and 9 pick seeds by order, which holds only if the products list was
    // empty before this seed. Row 9's first image address becomes a lone "image" text.
    lone["image"] = lone["images"][0]["url"];
    // Erasing "images" leaves this record with no list at all, unlike the other seeded products.
    lone.erase("images");
    // A product with a video.
    area.products[6].record["video_url"] = toStd(
        state.storeMedia(QStringLiteral("products/videos"), QStringLiteral("samsung_tv.mp4"), "video/mp4",
                         QByteArray("\x00\x00\x00\x18"
                                    "ftypmp42",
                                    12)));
}

namespace StandinProductReplies {

// A one-item list whose product has quantity as text and no price, category, status or images.
ScriptedReply badRecord() {
    Json product = Json::object();
    product["id"] = 77;
    product["name"] = "Noto'g'ri yozuv";
    product["quantity"] = "5";
    return ScriptedReply::json(Json::array({product}));
}

// A 500 with a detail message, in the same shape as the other detail replies.
ScriptedReply serverError() {
    return ScriptedReply::detail(QStringLiteral("Serverda ichki xatolik yuz berdi."), 500);
}

// An HTML page with status 404 and a text/html type, instead of JSON.
ScriptedReply htmlNotFound() {
    return ScriptedReply::raw("<!DOCTYPE html><html><head><title>Not Found</title></head>"
                              "<body><h1>Not Found</h1><p>The requested resource was not found on this "
                              "server.</p></body></html>",
                              "text/html; charset=utf-8", 404);
}

// Sends `body` as JSON, with ScriptedReply::delayed applied using `ms`.
ScriptedReply delayed(int ms, const Json &body) {
    return ScriptedReply::json(body).delayed(ms);
}

} // namespace StandinProductReplies
