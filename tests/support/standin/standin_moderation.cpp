// Moderation: the pending products and seller profiles, one profile's company detail, and the
// moderator's approve/reject decisions (multipart forms with the session's CSRF token).
#include "standin/standin_moderation.h"

#include "standin/standin_forms.h"
#include "standin/standin_products.h"
#include "standin/standin_reply.h"
#include "standin/standin_routes.h"

#include <QImage>
#include <QPainter>

namespace {

// Only integer ids are looked up. A null, string or fractional id gives no entry, so callers get
// null instead of a lookup failure.
const Json *entryNamed(const Json &list, const Json &id) {
    return id.is_number_integer() ? findById(list, id.get<qint64>()) : nullptr;
}

// Returns the "name" of the entry with that id, or JSON null when the id is not an integer or no
// entry has it. Callers use it to turn region and district ids into names.
Json nameOf(const Json &list, const Json &id) {
    const Json *entry = entryNamed(list, id);
    return entry ? (*entry)["name"] : Json(nullptr);
}

// Photo addresses as the service gives them to moderators: absolute.
Json absoluteImages(const StandinState &state, const Json &images) {
    // A non-array input gives an empty array. Each image is taken by value, so the stored profile
    // keeps its own addresses and only the reply gets the absolute form.
    Json list = Json::array();
    if (!images.is_array())
        return list;
    const QString origin = state.baseUrl.toString(QUrl::StripTrailingSlash);
    for (Json image : images) {
        const QString url = fromStd(image.value("url", std::string()));
        if (url.startsWith(u'/'))
            image["url"] = toStd(origin + url);
        list.push_back(image);
    }
    return list;
}

// Searches every account for the one whose profile object carries this "id". It returns a pointer
// into state.accounts, or null if none matches. Accounts without a profile object are skipped.
StandinAccount *accountOfProfile(StandinState &state, qint64 profileId) {
    for (auto &[id, account] : state.accounts) {
        if (account.profile.is_object() && account.profile.value("id", qint64(-1)) == profileId)
            return &account;
    }
    return nullptr;
}

// The status match is exact and case-sensitive, and the role must be "seller". So an account of
// another role never enters the profile queue, whatever its profile says.
bool isPending(const StandinAccount &account) {
    return account.role == QLatin1String("seller") && account.profile.is_object() &&
           account.profile.value("status", std::string()) == "pending";
}

// The moderator of a request, or the reply that refuses it (401 without a session, 403 for another role).
std::optional<ScriptedReply> requireModerator(StandinState &state, const StandinRequest &request) {
    StandinAccount *account = nullptr;
    // The role check below runs only after requireAccount has returned no refusal.
    if (auto refusal = state.requireAccount(request, &account))
        return refusal;
    if (account->role != QLatin1String("moderator"))
        return ScriptedReply::detail(QStringLiteral("You do not have permission to perform this action."),
                                     403);
    return std::nullopt;
}

// The checks every decision goes through, in the service's order; gives the id and the action word.
std::optional<ScriptedReply> readDecision(StandinState &state, const StandinRequest &request,
                                          const char *idField, qint64 *id, QString *action) {
    // The order decides which error a request sees first: a missing session or wrong role, then a
    // non-multipart body, then a bad CSRF token, then a missing or non-numeric id, then an unknown
    // action. `id` and `action` are written only when every check passes.
    if (auto refusal = requireModerator(state, request))
        return refusal;
    if (auto refusal = requireMultipart(request))
        return refusal;
    if (auto refusal = state.requireCsrf(request))
        return refusal;
    // An absent id field reads as an empty string. It then fails to parse just like text such as
    // "abc", and both answer 400.
    const std::optional<qint64> parsed =
        parseWholeNumber(request.field(QString::fromLatin1(idField)).value_or(QString()));
    if (!parsed)
        return ScriptedReply::detail(QString::fromLatin1(idField) + QStringLiteral(" talab qilinadi."), 400);
    const QString word = request.field(QStringLiteral("action")).value_or(QString());
    // Only the exact lowercase words pass; "Approve" or an empty action is refused with 400.
    if (word != QLatin1String("approve") && word != QLatin1String("reject"))
        return ScriptedReply::detail(
            QStringLiteral("Noto'g'ri amal. 'approve' yoki 'reject' bo'lishi kerak."), 400);
    *id = *parsed;
    *action = word;
    return std::nullopt;
}

ScriptedReply pendingProducts(StandinState &state, const StandinRequest &request) {
    if (auto refusal = requireModerator(state, request))
        return *refusal;
    Json list = Json::array();
    // The queue comes from the products area's pending(), which ignores case. So a product whose
    // status is "PENDING" is listed too.
    for (const StandinProduct *product : state.area<StandinProductsState>().pending())
        list.push_back(product->record);
    // With productsAsPlainList set, the bare array is sent. Otherwise it is wrapped as a single
    // page, e.g. two pending products give {"count": 2, "next": null, "previous": null, "results":
    // [...]}.
    if (state.area<StandinModerationState>().productsAsPlainList)
        return ScriptedReply::json(list);
    Json page = Json::object();
    page["count"] = list.size();
    page["next"] = nullptr;
    page["previous"] = nullptr;
    page["results"] = list;
    return ScriptedReply::json(page);
}

ScriptedReply actionProduct(StandinState &state, const StandinRequest &request) {
    qint64 id = 0;
    QString action;
    if (auto refusal = readDecision(state, request, "product_id", &id, &action))
        return *refusal;
    // Only pending products are searched, so an already decided product or an unknown id answers
    // 400, not 404. If several pending products share the id, the loop keeps the last one.
    StandinProduct *product = nullptr;
    for (StandinProduct *pending : state.area<StandinProductsState>().pending()) {
        if (pending->record.value("id", qint64(-1)) == id)
            product = pending;
    }
    if (!product)
        return ScriptedReply::detail(QStringLiteral("Kutilayotgan mahsulot topilmadi."), 400);
    const bool approve = action == QLatin1String("approve");
    // The record is changed in place inside the products area. The product therefore leaves the
    // pending queue, and later reads show the new status.
    product->record["status"] = approve ? "approved" : "rejected";
    product->record["status_text"] = approve ? "Tasdiqlangan" : "Rad etilgan";
    Json body = Json::object();
    body["message"] = approve ? "Mahsulot tasdiqlandi." : "Mahsulot rad etildi.";
    // The reply echoes the stored status word, "approved" or "rejected".
    body["status"] = product->record["status"];
    return ScriptedReply::json(body);
}

// Unlike the product queue, this list is always a plain array. Each entry is built by
// pendingProfileEntry, with the account's phone as the username.
ScriptedReply pendingProfiles(StandinState &state, const StandinRequest &request) {
    if (auto refusal = requireModerator(state, request))
        return *refusal;
    Json list = Json::array();
    for (const auto &[id, account] : state.accounts) {
        if (isPending(account))
            list.push_back(pendingProfileEntry(state, account.profile, account.phone));
    }
    return ScriptedReply::json(list);
}

ScriptedReply actionProfile(StandinState &state, const StandinRequest &request) {
    qint64 id = 0;
    QString action;
    if (auto refusal = readDecision(state, request, "profile_id", &id, &action))
        return *refusal;
    // An unknown profile id, a non-seller's profile and a profile no longer pending all give the
    // same 400. So a second decision on one profile is refused.
    StandinAccount *account = accountOfProfile(state, id);
    if (!account || !isPending(*account))
        return ScriptedReply::detail(QStringLiteral("Kutilayotgan profil topilmadi."), 400);
    const bool approve = action == QLatin1String("approve");
    // The profile is edited inside its account. That removes it from pendingProfiles and changes
    // what sellerProfileDetail returns.
    account->profile["status"] = approve ? "approved" : "rejected";
    account->profile["status_text"] = approve ? "Tasdiqlangan" : "Rad etilgan";
    Json body = Json::object();
    body["message"] = approve ? "Profil tasdiqlandi." : "Profil rad etildi.";
    body["status"] = account->profile["status"];
    return ScriptedReply::json(body);
}

// Draws a 480 by 480 diagonal gradient from `from` at the top left to `to` at the bottom right,
// with a translucent white mark. An even `shape` gives a centred circle and an odd one a rounded
// rectangle, so consecutive photo numbers look different.
QByteArray demoPhoto(QColor from, QColor to, int shape) {
    QImage image(480, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 480);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    if (shape % 2 == 0)
        painter.drawEllipse(QRect(140, 140, 200, 200));
    else
        painter.drawRoundedRect(QRect(120, 160, 240, 160), 24, 24);
    // The painter is ended before pngBytes encodes the image, so all drawing is finished on it.
    painter.end();
    return pngBytes(image);
}

// One demo seller row. When `organization` is null, the remaining text fields are null too and are
// never read.
struct DemoSeller {
    const char *phone;
    const char *organization; // null for a profile without a name
    const char *director;
    const char *address;
    const char *inn;
    const char *districtName;
    const char *updatedAt;
    // The number of profile photos drawn for this seller. Each one also advances the shared photo
    // number.
    int photos;
};

} // namespace

// Builds one pending-profiles entry by renaming profile fields: contact_phone becomes phone, INN
// becomes inn, organization_category_name becomes organization_category, and the region id becomes
// its name through state.regions. updated_at is read with value(), so a profile without it gives
// null.
Json pendingProfileEntry(const StandinState &state, const Json &profile, const QString &username) {
    Json entry = Json::object();
    entry["profile_id"] = profile["id"];
    entry["username"] = toStd(username);
    entry["organization_name"] = profile["organization_name"];
    entry["organization_category"] = profile["organization_category_name"];
    entry["phone"] = profile["contact_phone"];
    entry["inn"] = profile["INN"];
    entry["region"] = nameOf(state.regions, profile["region"]);
    entry["updated_at"] = profile.value("updated_at", Json(nullptr));
    entry["status"] = profile["status"];
    return entry;
}

// Category and activity type become {id, name} objects only when their ids are integers, and null
// otherwise. Region and district ids become names. Location is an object only when both latitude
// and longitude are numbers. description is always null, joined_date copies updated_at, and images
// get absolute addresses.
Json companyDetailOf(const StandinState &state, const Json &profile) {
    Json detail = Json::object();
    detail["profile_id"] = profile["id"];
    detail["user_id"] = profile.value("user_id", Json(nullptr));
    detail["organization_name"] = profile["organization_name"];
    Json category = Json(nullptr);
    if (profile["organization_category_id"].is_number_integer()) {
        category = Json::object();
        category["id"] = profile["organization_category_id"];
        category["name"] = profile["organization_category_name"];
    }
    detail["category"] = category;
    Json activity = Json(nullptr);
    if (profile["activity_type_id"].is_number_integer()) {
        activity = Json::object();
        activity["id"] = profile["activity_type_id"];
        activity["name"] = profile["activity_type_name"];
    }
    detail["activity_type"] = activity;
    detail["region"] = nameOf(state.regions, profile["region"]);
    detail["district"] = nameOf(state.districts, profile["district"]);
    detail["address"] = profile["legal_address"];
    detail["phone"] = profile["contact_phone"];
    detail["director"] = profile["director_name"];
    detail["founding_year"] = profile["founding_year"];
    detail["description"] = nullptr;
    Json location = Json(nullptr);
    if (profile["latitude"].is_number() && profile["longitude"].is_number()) {
        location = Json::object();
        location["latitude"] = profile["latitude"];
        location["longitude"] = profile["longitude"];
    }
    detail["location"] = location;
    detail["video_url"] = profile["video_url"];
    detail["joined_date"] = profile.value("updated_at", Json(nullptr));
    detail["images"] = absoluteImages(state, profile["images"]);
    return detail;
}

void registerModerationRoutes(StandinRoutes &routes, StandinState &state) {
    // The handlers keep a raw pointer to `state`, so the state must outlive `routes` and every
    // request routed through them.
    StandinState *s = &state;
    routes.add(
        "GET", QStringLiteral("/api/moderator/pending/"),
        [s](const StandinRequest &request, const QStringList &) { return pendingProducts(*s, request); });
    routes.add(
        "POST", QStringLiteral("/api/moderator/action/"),
        [s](const StandinRequest &request, const QStringList &) { return actionProduct(*s, request); });
    routes.add(
        "GET", QStringLiteral("/api/users/moderator/pending-profiles/"),
        [s](const StandinRequest &request, const QStringList &) { return pendingProfiles(*s, request); });
    routes.add(
        "POST", QStringLiteral("/api/users/moderator/action-profile/"),
        [s](const StandinRequest &request, const QStringList &) { return actionProfile(*s, request); });
}

// Returns nothing for an unknown profile id or a non-seller's profile. A seller's profile is
// returned whatever its status.
std::optional<Json> sellerProfileDetail(StandinState &state, qint64 profileId) {
    StandinAccount *account = accountOfProfile(state, profileId);
    if (!account || account->role != QLatin1String("seller"))
        return std::nullopt;
    return companyDetailOf(state, account->profile);
}

void seedModerationData(StandinState &state) {
    // The third row has only a phone. Its profile is pending with no organization fields and no
    // photos.
    static const DemoSeller sellers[] = {
        {"998901110011", "Samarqand Non Savdo MChJ", "Rahimov Bekzod",
         "Samarqand sh., Registon ko'chasi, 12-uy", "307654321", "Urgut tumani", "2026-12-14T09:30:00Z", 4},
        {"998901110022", "Farg'ona Meva Eksport", "Yo'ldosheva Malika",
         "Farg'ona sh., Mustaqillik ko'chasi, 5-uy", "309876543", "Rishton tumani", "2026-12-15T08:05:00Z",
         1},
        {"998901110033", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    // Four gradient pairs, picked by photo number modulo 4.
    const QPair<QColor, QColor> colours[] = {{QColor(233, 30, 99), QColor(120, 20, 60)},
                                             {QColor(0, 173, 181), QColor(0, 80, 90)},
                                             {QColor(255, 152, 0), QColor(140, 70, 0)},
                                             {QColor(76, 175, 80), QColor(30, 90, 40)}};
    // One counter runs across seller photos and product photos alike. On a first run the sellers
    // use numbers 0 to 4 (4 plus 1 plus 0) and the products then take 5 to 10.
    int photoNumber = 0;
    for (const DemoSeller &seller : sellers) {
        // An existing account with the phone is left as it is, so running the seed again adds no
        // duplicate seller. Its photos are then not drawn, and later photo numbers start lower.
        if (state.accountByPhone(QString::fromLatin1(seller.phone)))
            continue;
        StandinAccount &account = state.addAccount(QString::fromLatin1(seller.phone),
                                                   QStringLiteral("seller1234"), QStringLiteral("seller"));
        // profileOf gives the account's profile object by reference, and the fields below are
        // written straight into it.
        Json &profile = profileOf(state, account);
        profile["user_id"] = account.id;
        profile["status"] = "pending";
        profile["status_text"] = "Tekshirilmoqda";
        if (seller.organization) {
            profile["organization_name"] = seller.organization;
            profile["director_name"] = seller.director;
            profile["legal_address"] = seller.address;
            profile["INN"] = seller.inn;
            // contact_phone is the login phone with a leading "+", e.g. "998901110011" becomes
            // "+998901110011".
            profile["contact_phone"] = toStd(QStringLiteral("+") + QString::fromLatin1(seller.phone));
            profile["founding_year"] = "2019-06-01";
            profile["updated_at"] = seller.updatedAt;
            // Category and activity id 2 are written only when the reference lists hold an entry
            // with that id. That is why this seed runs after the reference lists.
            if (const Json *category = findById(state.categories, 2)) {
                profile["organization_category_id"] = 2;
                profile["organization_category_name"] = (*category)["name"];
            }
            if (const Json *activity = findById(state.activities, 2)) {
                profile["activity_type_id"] = 2;
                profile["activity_type_name"] = (*activity)["name"];
            }
            // The district is matched by name, and its id and region id are both copied. If
            // several districts share the name, the last one wins.
            for (const Json &district : state.districts) {
                if (district["name"] == seller.districtName) {
                    profile["district"] = district["id"];
                    profile["region"] = district["region"];
                }
            }
        }
        Json images = Json::array();
        for (int i = 0; i < seller.photos; ++i, ++photoNumber) {
            const auto &[from, to] = colours[photoNumber % 4];
            Json image = Json::object();
            // Profile image ids come from state.nextImageId, a separate counter from the products
            // area's nextImageId used further down.
            image["id"] = state.nextImageId++;
            // The drawnOnce key names the photo number, e.g. "profile photo 3". The lambda draws
            // with that number as the shape and with its colour pair.
            const QString path =
                state.storeMedia(QStringLiteral("profiles"), QStringLiteral("korxona.png"), "image/png",
                                 drawnOnce(QStringLiteral("profile photo ") + QString::number(photoNumber),
                                           [&] { return demoPhoto(from, to, photoNumber); }));
            // Profile image URLs are stored absolute: the base URL without its trailing slash,
            // plus the stored path. Product image URLs further down are stored as the bare path.
            image["url"] = toStd(state.baseUrl.toString(QUrl::StripTrailingSlash) + path);
            images.push_back(image);
        }
        profile["images"] = images;
    }

    // Products of the pending sellers that wait for review: one without a photo, one with three.
    struct DemoProduct {
        const char *phone;
        const char *name;
        int category;
        const char *price;
        int quantity;
        const char *description;
        int photos;
    };
    // Each product names its seller by phone; a product whose seller account is absent is skipped.
    static const DemoProduct products[] = {
        {"998901110011", "Quritilgan o'rik (Isfarak)", 1, "42000.00", 300,
         "Samarqand bog'laridan, quyoshda quritilgan, 10 kg qutilarda.", 3},
        {"998901110022", "Tog' asali", 1, "95000.00", 60, "", 1},
        {"998901110011", "Paxta yog'i, 5 l", 2, "78000.00", 120, "Tozalangan, shisha idishda.", 0},
        {"998901110022", "Yong'oq mag'zi", 1, "110000.00", 45, "Yangi hosil, saralangan.", 2},
    };
    // These products join the same catalogue as the demo seller's own, taking the next product
    // ids. Their ids therefore depend on what was seeded earlier.
    StandinProductsState &catalogue = state.area<StandinProductsState>();
    for (const DemoProduct &demo : products) {
        StandinAccount *owner = state.accountByPhone(QString::fromLatin1(demo.phone));
        if (!owner)
            continue;
        Json record = Json::object();
        record["id"] = catalogue.nextProductId++;
        record["name"] = demo.name;
        // The category comes from the products area's list, not state.categories; an unknown id
        // gives null.
        const Json *category = findById(catalogue.categories, demo.category);
        record["category"] = category ? *category : Json(nullptr);
        record["price"] = demo.price;
        record["quantity"] = demo.quantity;
        record["description"] = demo.description;
        // seller_phone gets a "+" prefix, while owner_phone keeps the account phone unchanged.
        record["seller_phone"] = toStd(QStringLiteral("+") + owner->phone);
        record["owner_phone"] = toStd(owner->phone);
        record["status"] = "pending";
        record["status_text"] = "Tekshirilmoqda";
        record["created_at"] = "2026-12-15T07:40:00Z";
        Json images = Json::array();
        for (int i = 0; i < demo.photos; ++i, ++photoNumber) {
            const auto &[from, to] = colours[photoNumber % 4];
            Json image = Json::object();
            image["id"] = catalogue.nextImageId++;
            image["url"] = toStd(
                state.storeMedia(QStringLiteral("products"), QStringLiteral("mahsulot.png"), "image/png",
                                 drawnOnce(QStringLiteral("product photo ") + QString::number(photoNumber),
                                           [&] { return demoPhoto(from, to, photoNumber); })));
            // The first photo of each product is its main one; a product with no photos gets an
            // empty list.
            image["is_main"] = i == 0;
            images.push_back(image);
        }
        record["images"] = images;
        record["video_url"] = nullptr;
        // ownerId ties the product to the seller account, for ownedBy and for the update and
        // delete checks.
        catalogue.products.append(StandinProduct{owner->id, record});
    }
}
