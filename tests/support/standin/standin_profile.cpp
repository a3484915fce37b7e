// The seller's profile: GET gives it, a multipart POST updates it from its form fields and files.
#include "standin/standin_forms.h"
#include "standin/standin_routes.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>

namespace {

// A form field naming an entry of a reference list; sets the id (and the name when `nameKey` is given).
void applyReference(const StandinRequest &request, const QString &field, const Json &list, const char *idKey,
                    const char *nameKey, Json &changes, Json &errors) {
    // A missing field leaves `changes` untouched. A blank field clears the id (and the name) to
    // null. Other text must parse as a whole number and match the "id" of an entry in `list`;
    // otherwise an error is recorded under the field name and `changes` keeps its earlier state.
    // Example: "3" with an entry {id 3, name "X"} writes idKey = 3 and nameKey = "X".
    const std::optional<QString> text = request.field(field);
    if (!text)
        return;
    // Blankness is judged after trimming, so whitespace-only text clears the values instead of
    // failing the number check.
    if (text->trimmed().isEmpty()) {
        changes[idKey] = nullptr;
        if (nameKey)
            changes[nameKey] = nullptr;
        return;
    }
    const std::optional<qint64> id = parseWholeNumber(*text);
    if (!id) {
        addError(errors, field, QStringLiteral("Butun son kiriting."));
        return;
    }
    // A number that parses but names no entry gets its own error, separate from the error for text
    // that is not a number.
    const Json *entry = findById(list, *id);
    if (!entry) {
        addError(errors, field,
                 QStringLiteral("Noto'g'ri qiymat \"") + QString::number(*id) +
                     QStringLiteral("\" - obyekt mavjud emas."));
        return;
    }
    // The name is copied from the list entry, not from the request, so the stored name matches the
    // chosen id.
    changes[idKey] = *id;
    if (nameKey)
        changes[nameKey] = (*entry)["name"];
}

// It follows the same three-way rule as applyReference: an absent field is ignored, a blank one
// becomes null, and any other value must convert to a double. The key in `changes` is the field
// name itself.
void applyCoordinate(const StandinRequest &request, const char *field, Json &changes, Json &errors) {
    const std::optional<QString> text = request.field(QString::fromLatin1(field));
    if (!text)
        return;
    if (text->trimmed().isEmpty()) {
        changes[field] = nullptr;
        return;
    }
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok)
        addError(errors, QString::fromLatin1(field), QStringLiteral("Haqiqiy son kiriting."));
    else
        changes[field] = value;
}

// requireAccount either fills `account` or returns a refusal that is sent unchanged. Because
// profileOf creates the profile on first use, a GET on a fresh account returns the all-null
// default.
ScriptedReply getProfile(StandinState &state, const StandinRequest &request) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    return ScriptedReply::json(profileOf(state, *account));
}

// It validates every field first and collects all errors in one object. Only when there are none
// does it merge the changes, drop the removed images and store the new files. A request with any
// error leaves the stored values unchanged and gets a fieldErrors reply.
ScriptedReply updateProfile(StandinState &state, const StandinRequest &request) {
    StandinAccount *account = nullptr;
    if (auto refusal = state.requireAccount(request, &account))
        return *refusal;
    if (auto refusal = requireMultipart(request))
        return *refusal;
    // The profile is taken by reference so later writes go straight into the account. The call
    // also creates the default profile if the account had none.
    Json &profile = profileOf(state, *account);
    Json changes = Json::object();
    Json errors = Json::object();

    // These free-text fields are copied as sent, without trimming or checks. An empty string is
    // stored as "", not null, unlike the reference and coordinate fields.
    static const char *const textFields[] = {
        "organization_name", "legal_address", "contact_phone", "director_name", "INN", "MFO", "P_C"};
    for (const char *field : textFields) {
        if (const std::optional<QString> text = request.field(QString::fromLatin1(field)))
            changes[field] = toStd(*text);
    }
    applyReference(request, QStringLiteral("organization_category"), state.categories,
                   "organization_category_id", "organization_category_name", changes, errors);
    applyReference(request, QStringLiteral("activity_type"), state.activities, "activity_type_id",
                   "activity_type_name", changes, errors);
    // Region and district store only the id, because no name key is given.
    applyReference(request, QStringLiteral("region"), state.regions, "region", nullptr, changes, errors);
    applyReference(request, QStringLiteral("district"), state.districts, "district", nullptr, changes,
                   errors);
    // The pairing check runs only when every reference field parsed. It uses the effective values:
    // the new one if it was sent, otherwise the stored one. Example: sending only district 2 while
    // the stored region is 14 fails, because district 2 belongs to region 1.
    if (errors.empty()) {
        const Json regionId = changes.contains("region") ? changes["region"] : profile["region"];
        const Json districtId = changes.contains("district") ? changes["district"] : profile["district"];
        // A null district, whether cleared or never set, skips the check, so a region can be saved
        // without a district.
        if (districtId.is_number_integer()) {
            const Json *district = findById(state.districts, districtId.get<qint64>());
            if (district && (*district)["region"] != regionId)
                addError(errors, QStringLiteral("district"),
                         QStringLiteral("Tanlangan tuman ushbu viloyatga tegishli emas."));
        }
    }
    // Blank text clears the date. Otherwise the text needs both a valid ISO date and a length of
    // exactly 10, such as "2015-03-05".
    if (const std::optional<QString> founded = request.field(QStringLiteral("founding_year"))) {
        const QString text = founded->trimmed();
        if (text.isEmpty())
            changes["founding_year"] = nullptr;
        else if (QDate::fromString(text, Qt::ISODate).isValid() && text.size() == 10)
            changes["founding_year"] = toStd(text);
        else
            addError(errors, QStringLiteral("founding_year"),
                     QStringLiteral("Sana formati noto'g'ri. Quyidagi formatdan foydalaning: YYYY-MM-DD."));
    }
    applyCoordinate(request, "latitude", changes, errors);
    applyCoordinate(request, "longitude", changes, errors);

    // Each delete_image_ids part must be a whole number, and one bad part fails the whole request.
    // An id that matches no image removes nothing.
    QList<qint64> removedIds;
    for (const StandinPart &part : request.partsNamed(QStringLiteral("delete_image_ids"))) {
        if (const std::optional<qint64> id = parseWholeNumber(part.text()))
            removedIds.append(*id);
        else
            addError(errors, QStringLiteral("delete_image_ids"), QStringLiteral("Butun son kiriting."));
    }
    // Nothing below runs on error, so a rejected request stores no media and does not advance
    // nextImageId.
    if (!errors.empty())
        return ScriptedReply::fieldErrors(errors);

    // Changes are merged key by key, so fields not sent keep their stored values.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        profile[it.key()] = it.value();

    // The image list is rebuilt: the kept images come first in their old order, then each uploaded
    // file with a fresh id from the same nextImageId counter the seed uses.
    Json images = Json::array();
    for (const Json &image : profile["images"]) {
        if (!removedIds.contains(image.value("id", qint64(-1))))
            images.push_back(image);
    }
    // Parts named "images" that are not files are skipped without an error.
    for (const StandinPart &part : request.partsNamed(QStringLiteral("images"))) {
        if (!part.isFile())
            continue;
        Json image = Json::object();
        image["id"] = state.nextImageId++;
        image["url"] =
            toStd(state.storeMedia(QStringLiteral("profiles"), part.filename, part.contentType, part.body));
        images.push_back(image);
    }
    profile["images"] = images;
    // Only file parts count. If several video files arrive, each is stored and the last one's URL
    // remains. This request offers no way to clear video_url.
    for (const StandinPart &part : request.partsNamed(QStringLiteral("video"))) {
        if (part.isFile())
            profile["video_url"] = toStd(state.storeMedia(QStringLiteral("profiles/videos"), part.filename,
                                                          part.contentType, part.body));
    }
    // The reply is the whole updated profile, in the same shape as the GET reply.
    return ScriptedReply::json(profile);
}

// It builds a 640x400 PNG with a diagonal gradient from `from` to `to`. A translucent white
// 200x160 rectangle at x 220–420 and y 120–280 sits exactly in the centre.
QByteArray placeholderPhoto(QColor from, QColor to) {
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 640, 400);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(220, 120, 200, 160), QColor(255, 255, 255, 60));
    // The painter is ended before the image is encoded, so all drawing is finished when the bytes
    // are read.
    painter.end();
    return pngBytes(image);
}

} // namespace

// The profile is created lazily on the first call and kept in the account, so later calls return
// that same object by reference. Each creation takes a new id from nextProfileId. Sellers start as
// "pending" and every other role as "approved".
Json &profileOf(StandinState &state, StandinAccount &account) {
    if (account.profile.is_object())
        return account.profile;
    Json profile = Json::object();
    profile["id"] = state.nextProfileId++;
    profile["phone_number"] = toStd(account.phone);
    profile["role"] = toStd(account.role);
    profile["organization_name"] = nullptr;
    profile["organization_category_id"] = nullptr;
    profile["organization_category_name"] = nullptr;
    profile["activity_type_id"] = nullptr;
    profile["activity_type_name"] = nullptr;
    profile["founding_year"] = nullptr;
    profile["latitude"] = nullptr;
    profile["longitude"] = nullptr;
    profile["region"] = nullptr;
    profile["district"] = nullptr;
    profile["legal_address"] = nullptr;
    profile["INN"] = nullptr;
    profile["MFO"] = nullptr;
    profile["P_C"] = nullptr;
    profile["contact_phone"] = nullptr;
    profile["director_name"] = nullptr;
    profile["status"] = account.role == QLatin1String("seller") ? "pending" : "approved";
    profile["status_text"] = account.role == QLatin1String("seller") ? "Tekshirilmoqda" : "Tasdiqlangan";
    profile["images"] = Json::array();
    profile["video_url"] = nullptr;
    // The returned reference points into account.profile, not the local copy, so callers' edits
    // persist.
    account.profile = profile;
    return account.profile;
}

// The routes capture a pointer to the live state, so they read and write it at request time; the
// state has to outlive the routes.
void registerProfileRoutes(StandinRoutes &routes, StandinState &state) {
    StandinState *s = &state;
    routes.add("GET", QStringLiteral("/api/users/profile/"),
               [s](const StandinRequest &request, const QStringList &) { return getProfile(*s, request); });
    routes.add(
        "POST", QStringLiteral("/api/users/profile/"),
        [s](const StandinRequest &request, const QStringList &) { return updateProfile(*s, request); });
}

// It fills the seeded seller's profile with an approved sample organisation and does nothing if
// that account is absent. Lookups fall back to null when the reference lists are empty, so filled
// ids need seedReferenceData to have run first.
void seedProfileData(StandinState &state) {
    StandinAccount *seller = state.accountByPhone(QStringLiteral("998901234567"));
    if (!seller)
        return;
    Json &profile = profileOf(state, *seller);
    const Json *district = nullptr;
    // The loop keeps the last match. With the seeded lists there is one: district 53, in region
    // 13.
    for (const Json &entry : state.districts) {
        if (entry["name"] == "Yunusobod tumani")
            district = &entry;
    }
    const Json *category = findById(state.categories, 1);
    const Json *activity = findById(state.activities, 1);
    profile["organization_name"] = "Zarafshon Agro MChJ";
    // The id 1 is written only when entry 1 exists, so the id and the name are both set or both
    // null.
    profile["organization_category_id"] = category ? Json(1) : Json(nullptr);
    profile["organization_category_name"] = category ? (*category)["name"] : Json(nullptr);
    profile["activity_type_id"] = activity ? Json(1) : Json(nullptr);
    profile["activity_type_name"] = activity ? (*activity)["name"] : Json(nullptr);
    profile["founding_year"] = "2015-03-05";
    profile["latitude"] = 41.366528;
    profile["longitude"] = 69.288917;
    // Region and district come from the same entry, so the pair passes the district check in
    // updateProfile.
    profile["region"] = district ? (*district)["region"] : Json(nullptr);
    profile["district"] = district ? (*district)["id"] : Json(nullptr);
    profile["legal_address"] = "Toshkent sh., Yunusobod tumani, Amir Temur shoh ko'chasi, 108-uy";
    profile["INN"] = "305123456";
    profile["MFO"] = "00873";
    profile["P_C"] = "20208000900123456001";
    profile["contact_phone"] = "+998901234567";
    profile["director_name"] = "Karimov Aziz Rustamovich";
    profile["status"] = "approved";
    profile["status_text"] = "Tasdiqlangan";
    Json images = Json::array();
    const QPair<QColor, QColor> colours[] = {{QColor(0, 173, 181), QColor(0, 90, 100)},
                                             {QColor(240, 160, 40), QColor(150, 60, 20)}};
    // Each colour pair becomes one stored image with its own id from nextImageId.
    for (const auto &[from, to] : colours) {
        Json image = Json::object();
        image["id"] = state.nextImageId++;
        image["url"] = toStd(state.storeMedia(QStringLiteral("profiles"), QStringLiteral("ombor.png"),
                                              "image/png", placeholderPhoto(from, to)));
        images.push_back(image);
    }
    profile["images"] = images;
}
