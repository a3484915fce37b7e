// The market directory: the company list (all regions or one) and one company's record, with logos and
// photos under /media/companies/.
#include "standin/standin_companies.h"
#include "standin/standin_moderation.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

// A company logo: a rounded square in the company's colour with a simple mark.
QByteArray logoPicture(const QColor &colour, int mark) {
    // Draws a 128 by 128 picture on a transparent background, so the rounded corners stay
    // see-through. The gradient runs from a lighter tint at the top left to a darker one at the
    // bottom right. A translucent white mark is painted on top, and the image is encoded with
    // pngBytes.
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 128, 128);
    fill.setColorAt(0, colour.lighter(130));
    fill.setColorAt(1, colour.darker(140));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, 128, 128), 24, 24);
    p.setBrush(QColor(255, 255, 255, 220));
    // The mark is picked by mark % 3. Seeding passes the company index, so index 0 gets a circle,
    // 4 gets a triangle and 5 gets an inner rounded square.
    switch (mark % 3) {
    case 0:
        p.drawEllipse(QPointF(64, 64), 30, 30);
        break;
    case 1: {
        QPainterPath triangle;
        triangle.moveTo(64, 28);
        triangle.lineTo(100, 96);
        triangle.lineTo(28, 96);
        triangle.closeSubpath();
        p.drawPath(triangle);
        break;
    }
    default:
        p.drawRoundedRect(QRectF(34, 34, 60, 60), 10, 10);
        break;
    }
    // Painting is ended before encoding, so all drawing is finished in the image when pngBytes
    // reads it.
    p.end();
    return pngBytes(image);
}

// A company photo: a landscape of hills under a sky, in the company's colours.
QByteArray photoPicture(const QColor &sky, const QColor &ground, int variant) {
    // The format is opaque and there is no fill, because the sky gradient below covers the whole
    // rectangle.
    QImage image(800, 500, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient air(0, 0, 0, 500);
    air.setColorAt(0, sky.lighter(140));
    air.setColorAt(1, sky);
    p.fillRect(image.rect(), air);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170));
    // The sun moves with variant: 0 puts it at x 160, 1 at 340 and 2 at 520. Seeding passes i % 3,
    // so the four photos get variants 0, 1, 2 and 0.
    p.drawEllipse(QPointF(160 + variant * 180, 120), 48, 48);
    QPainterPath hills;
    hills.moveTo(0, 360);
    // Only the first control point depends on variant, so each variant has a different hill height
    // on the left side (260, 280 or 300).
    hills.cubicTo(200, 260 + variant * 20, 420, 420, 800, 300);
    hills.lineTo(800, 500);
    hills.lineTo(0, 500);
    hills.closeSubpath();
    p.setBrush(ground);
    p.drawPath(hills);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(QRectF(480, 300, 140, 110));
    p.setBrush(ground.darker(160));
    QPainterPath roof;
    roof.moveTo(470, 300);
    roof.lineTo(550, 240);
    roof.lineTo(630, 300);
    roof.closeSubpath();
    p.drawPath(roof);
    p.end();
    return pngBytes(image);
}

// Gives an empty text when no entry of the list has this id, for example a seed's category id that
// the reference list lacks.
QString nameById(const Json &list, int id) {
    const Json *entry = findById(list, id);
    return entry ? fromStd((*entry)["name"].get<std::string>()) : QString();
}

// How a seeded company's activity is sent.
enum Activity : int { none = 0, emptyText = -1, missingKey = -2, untyped = -3 };
// How its location is sent.
enum Place { noPlace, bothCoordinates, latitudeOnly };

// One row of the seed table, read only by seedCompanyData. Null text pointers become JSON null in
// the detail. lat and lng are read only as far as place allows. photos is a count of pictures
// taken in turn from the four shared photos.
struct CompanySeed {
    const char *name;
    int regionId;
    const char *district;
    int categoryId;
    int activity; // an activity type's id, or one of Activity
    const char *phone;
    int logo; // 0 none, 1 a picture, 2 a path that leads nowhere
    int photos;
    bool video;
    Place place;
    double lat;
    double lng;
    const char *director;
    const char *foundingYear;
    const char *address;
    const char *description;
};

// clang-format off
const CompanySeed kCompanies[] = {
    {"Zarafshon Agro MChJ", 13, "Yunusobod tumani", 1, 1, "+998901234567", 1, 3, true, bothCoordinates, 41.366528, 69.288917,
     "Karimov Aziz Rustamovich", "2015", "Toshkent sh., Yunusobod tumani, Amir Temur shoh ko'chasi, 108-uy",
     "Meva va sabzavotlarni qayta ishlash, quritilgan mevalar eksporti."},
    {"Toshkent Savdo Markazi", 13, "Chilonzor tumani", 2, 2, "+998712345601", 1, 2, false, bothCoordinates, 41.2756, 69.2034,
     "Yusupova Dilnoza", "2012", "Toshkent sh., Chilonzor tumani, Bunyodkor shoh ko'chasi, 12", "Ulgurji va chakana savdo."},
    {"Mirobod Texnologiyalari", 13, "Mirobod tumani", 3, 7, "+998712345602", 1, 1, true, bothCoordinates, 41.2995, 69.2801,
     "Rahimov Jasur", "2019", "Toshkent sh., Mirobod tumani, Nukus ko'chasi, 5", "Dasturiy ta'minot va IT xizmatlari."},
    {"Yakkasaroy Qurilish", 13, "Yakkasaroy tumani", 1, 5, "+998712345603", 2, 0, false, bothCoordinates, 41.2886, 69.2563,
     "-", "2008", "Toshkent sh., Yakkasaroy tumani, Shota Rustaveli ko'chasi, 40", nullptr},
    {"Ulug'bek Ta'lim Markazi", 13, "Mirzo Ulug'bek tumani", 4, 8, "+998712345604", 0, 0, false, noPlace, 0, 0,
     "Xolmatova Malika", "2017", nullptr, "Xorijiy tillar va kasbiy kurslar."},
    {"Shayxontohur Hunarmandlari", 13, "Shayxontohur tumani", 1, 15, "+998712345605", 1, 2, false, bothCoordinates, 41.3201, 69.2310,
     "Usmonov Bahodir", "1998", "Toshkent sh., Shayxontohur tumani, Chorsu bozori yonida", "Kulolchilik va zardo'zlik buyumlari."},
    {"Chirchiq Kimyo Zavodi", 12, "Chirchiq shahri", 1, 1, "+998702345606", 1, 1, false, bothCoordinates, 41.4689, 69.5822,
     "Abdullayev Sardor", "1994", "Chirchiq sh., Sanoat ko'chasi, 1", "Mineral o'g'itlar ishlab chiqarish."},
    {"Olmaliq Transport Servis", 12, "Olmaliq shahri", 3, 6, "+998702345607", 1, 0, false, latitudeOnly, 40.8447, 0,
     "Qodirov Anvar", "2010", "Olmaliq sh., Navoiy ko'chasi, 22", nullptr},
    {"Nurafshon Ulgurji", 12, "Nurafshon shahri", 2, 12, "+998702345608", 0, 0, false, noPlace, 0, 0,
     nullptr, nullptr, nullptr, nullptr},
    {"Andijon Tekstil", 1, "Asaka tumani", 1, 1, "+998742345609", 1, 2, true, bothCoordinates, 40.6415, 72.2387,
     "Mirzayev Otabek", "2005", "Asaka tumani, To'qimachilar ko'chasi, 3", "Paxta ipi va trikotaj matolar."},
    {"Xonobod Savdo Uyi", 1, "Xonobod shahri", 2, 2, "+998742345610", 1, 0, false, bothCoordinates, 40.8031, 73.0000,
     "Sobirov Ilhom", "2014", "Xonobod sh., Bobur ko'chasi, 9", nullptr},
    {"Andijon Fermer Xo'jaligi", 1, "Baliqchi tumani", 4, 4, "+998742345611", 0, 1, false, bothCoordinates, 40.8890, 71.8710,
     "Ergashev Murod", "2001", "Baliqchi tumani, Navbahor qishlog'i", "Bog'dorchilik va uzumchilik."},
    {"Buxoro Gilamlari", 2, "G'ijduvon tumani", 1, 15, "+998652345612", 1, 2, false, bothCoordinates, 40.1003, 64.6829,
     "Nematov Farhod", "1999", "G'ijduvon tumani, Hunarmandlar ko'chasi, 14", "Qo'lda to'qilgan gilamlar."},
    {"Buxoro Mehmonxonasi", 2, "Buxoro shahri", 3, 10, "+998652345613", 1, 3, true, bothCoordinates, 39.7747, 64.4286,
     "Hamidova Nodira", "2011", "Buxoro sh., Lyabi Hovuz maydoni, 2", "Tarixiy markazdagi mehmonxona."},
    {"Kogon Logistika", 2, "Kogon tumani", 3, 6, "+998652345614", 2, 0, false, noPlace, 0, 0,
     "Jo'rayev Shuhrat", "2016", "Kogon sh., Temiryo'l ko'chasi, 7", nullptr},
    {"Farg'ona Ipak", 3, "Marg'ilon shahri", 1, 1, "+998732345615", 1, 2, false, bothCoordinates, 40.4711, 71.7246,
     "Qosimova Gulnora", "1996", "Marg'ilon sh., Atlas ko'chasi, 1", "Atlas va adras matolari."},
    {"Qo'qon Chakana", 3, "Qo'qon shahri", 2, 13, "+998732345616", 1, 0, false, bothCoordinates, 40.5286, 70.9425,
     "Tursunov Bekzod", "2018", "Qo'qon sh., Istiqlol ko'chasi, 30", nullptr},
    {"Rishton Kulollari", 3, "Rishton tumani", 1, emptyText, "+998732345617", 1, 1, false, bothCoordinates, 40.3567, 71.2847,
     "Nazirov Alisher", "1990", "Rishton tumani, Kulollar mahallasi", "Rishton sopol buyumlari."},
    {"Samarqand Non", 9, "Samarqand shahri", 1, 14, "+998662345618", 1, 1, false, bothCoordinates, 39.6542, 66.9597,
     "Ismoilov Rustam", "2009", "Samarqand sh., Registon ko'chasi, 18", "An'anaviy Samarqand noni."},
    {"Urgut Bozori", 9, "Urgut tumani", 2, 2, "+998662345619", 0, 0, false, bothCoordinates, 39.4022, 67.2431,
     "Valiyev Sherzod", "2003", "Urgut tumani, Bozor ko'chasi", nullptr},
    {"Samarqand Sayohat", 9, "Kattaqo'rg'on shahri", 3, 10, "+998662345620", 1, 2, true, bothCoordinates, 39.8989, 66.2561,
     "Aliyeva Zarina", "2013", "Kattaqo'rg'on sh., Mustaqillik ko'chasi, 4", "Sayohat va mehmonxona xizmatlari."},
    {"Namangan Meva", 6, "Chust tumani", 4, 4, "+998692345621", 1, 1, false, bothCoordinates, 41.0033, 71.2372,
     "Yo'ldoshev Akmal", "2007", "Chust tumani, Bog'bon ko'chasi, 2", nullptr},
    {"Pop Baliqchilari", 6, "Pop tumani", 4, untyped, "+998692345622", 1, 0, false, bothCoordinates, 40.8736, 71.1089,
     "Karimov Dilshod", "2020", "Pop tumani, Sirdaryo bo'yi", "Baliq yetishtirish."},
    {"Navoiy Kon Servis", 7, "Zarafshon shahri", 3, 3, "+998792345623", 1, 1, false, bothCoordinates, 41.5722, 64.2047,
     "Hakimov Oybek", "2004", "Zarafshon sh., Konchilar ko'chasi, 11", nullptr},
    {"Qarshi Gaz Ta'minot", 8, "Qarshi shahri", 1, 1, "+998752345624", 0, 0, false, bothCoordinates, 38.8606, 65.7891,
     "Ochilov Farrux", "2006", "Qarshi sh., Nasaf ko'chasi, 15", nullptr},
    {"Termiz Savdo", 11, "Termiz shahri", 2, none, "+998762345625", 1, 0, false, noPlace, 0, 0,
     "Safarov Ulug'bek", "2015", "Termiz sh., At-Termiziy ko'chasi, 8", nullptr},
    {"Urganch Paxta", 5, "Urganch shahri", 1, 1, "+998622345626", 1, 1, false, bothCoordinates, 41.5500, 60.6333,
     "Matyoqubov Sanjar", "2002", "Urganch sh., Al-Xorazmiy ko'chasi, 21", "Paxta tolasi va kalava."},
    {"Xiva Hunarmandlari", 5, "Xiva shahri", 1, 15, "+998622345627", 1, 2, false, bothCoordinates, 41.3783, 60.3639,
     "Bekchanov Rustam", "2000", "Xiva sh., Ichan qal'a", "Yog'och o'ymakorligi."},
    {"Nukus Qurilish", 14, "Nukus shahri", 1, 5, "+998612345628", 2, 0, false, bothCoordinates, 42.4600, 59.6000,
     "Orazbayev Quvonch", "2012", "Nukus sh., Doslyq ko'chasi, 19", nullptr},
    {"Jizzax Agro", 4, "Zomin tumani", 4, 4, "+998722345629", 1, 1, false, bothCoordinates, 39.9600, 68.3958,
     "Tojiboyev Aziz", "2011", "Zomin tumani, Tog' etagi", nullptr},
    {"Guliston Tibbiyot", 10, "Guliston shahri", 3, 9, "+998672345630", 0, 0, false, bothCoordinates, 40.4897, 68.7842,
     "Rasulova Feruza", "2016", "Guliston sh., Sog'liq ko'chasi, 3", "Xususiy klinika."},
    {"Sirdaryo Energiya", 10, "Sirdaryo tumani", 1, missingKey, "+998672345631", 1, 0, false, noPlace, 0, 0,
     nullptr, "2014", nullptr, nullptr},
};
// clang-format on

const QColor kBrandColours[] = {QColor(0, 173, 181), QColor(235, 98, 0),   QColor(76, 175, 80),
                                QColor(63, 81, 181), QColor(156, 39, 176), QColor(255, 152, 0),
                                QColor(0, 150, 136), QColor(121, 85, 72),  QColor(233, 30, 99)};

// An absent region_id lists every company. A region_id that parses but matches no company gives an
// empty list, not an error.
ScriptedReply companyList(StandinState &state, const StandinRequest &request) {
    const StandinCompaniesState &area = state.area<StandinCompaniesState>();
    std::optional<qint64> regionId;
    if (const std::optional<QString> text = request.queryItem(QStringLiteral("region_id"))) {
        regionId = parseWholeNumber(*text);
        // A value such as "?region_id=abc" stops here with a field-error reply, using the same
        // text that wholeNumberField writes.
        if (!regionId) {
            Json errors = Json::object();
            errors["region_id"] = Json::array({"Butun son kiriting."});
            return ScriptedReply::fieldErrors(errors);
        }
    }
    Json list = Json::array();
    for (const StandinCompany &company : area.companies) {
        // Companies keep seeding order, so the list has the same order as kCompanies.
        if (!regionId || company.regionId == *regionId)
            list.push_back(company.listEntry);
    }
    // With pagedList off, the reply is the bare array.
    if (!area.pagedList)
        return ScriptedReply::json(list);
    Json paged = Json::object();
    // Everything fits on one page, so count equals the size of results and both links are null.
    paged["count"] = list.size();
    paged["next"] = nullptr;
    paged["previous"] = nullptr;
    paged["results"] = list;
    return ScriptedReply::json(paged);
}

// The id is looked up first among directory companies, then among seller profiles. A text that is
// not a whole number skips both lookups and gives 404.
ScriptedReply companyDetail(StandinState &state, const QString &idText) {
    const std::optional<qint64> id = parseWholeNumber(idText);
    StandinCompany *company = id ? state.area<StandinCompaniesState>().byProfileId(int(*id)) : nullptr;
    if (!company) {
        // A seller's own profile that the directory does not list yet (the moderators review it here).
        if (const std::optional<Json> profile = id ? sellerProfileDetail(state, *id) : std::nullopt)
            return ScriptedReply::json(*profile);
        return ScriptedReply::notFound();
    }
    // The detail is taken as a copy, so the stored record keeps the relative path and each request
    // builds the full link from the current base URL.
    Json detail = company->detail;
    // The video lives on the stand-in's own origin, which is known once it listens.
    if (detail.contains("video_url") && detail["video_url"].is_string()) {
        const QString path = fromStd(detail["video_url"].get<std::string>());
        // Only paths that start with a slash are prefixed. For example
        // "/media/companies/tanishuv.mp4" becomes the base URL followed by that path, and a value
        // that is already a full URL passes through unchanged.
        if (path.startsWith(QLatin1Char('/')))
            detail["video_url"] = toStd(state.baseUrl.toString() + path);
    }
    return ScriptedReply::json(detail);
}

} // namespace

// A linear scan that returns the first match. The pointer points into the QList, so it stays valid
// only until companies is changed, for example by seeding again, which clears it.
StandinCompany *StandinCompaniesState::byProfileId(int profileId) {
    for (StandinCompany &company : companies) {
        if (company.profileId == profileId)
            return &company;
    }
    return nullptr;
}

// The handlers keep a raw pointer to state, so state must outlive the routes.
void registerCompanyRoutes(StandinRoutes &routes, StandinState &state) {
    StandinState *s = &state;
    routes.add("GET", QStringLiteral("/api/users/companies/"),
               [s](const StandinRequest &request, const QStringList &) { return companyList(*s, request); });
    routes.add(
        "GET", QStringLiteral("/api/users/companies/<id>/"),
        [s](const StandinRequest &, const QStringList &args) { return companyDetail(*s, args.value(0)); });
}

// Region, category and activity names are read from the state's reference lists, so those must be
// seeded first. The company list is cleared, so seeding again replaces the companies rather than
// doubling them. Image ids continue from state.nextImageId, so they do not clash with other areas'
// images.
void seedCompanyData(StandinState &state) {
    // An activity type that the built-in dictionaries do not know: its name goes to the translator.
    const int ownActivityId = 15;
    // The check stops repeated seeding from adding a second entry with id 15.
    if (!findById(state.activities, ownActivityId)) {
        Json own = Json::object();
        own["id"] = ownActivityId;
        own["name"] = "Hunarmandchilik";
        state.activities.push_back(own);
    }

    StandinCompaniesState &area = state.area<StandinCompaniesState>();
    area.companies.clear();
    QList<QString> photoPaths;
    // The four photos are shared by all companies. Sky and ground colours step through the
    // palette: i 0 uses colours 0 and 3, and i 3 uses colours 6 and 0 (because 9 % 9 is 0). The
    // stored paths are kept for the companies' image lists.
    for (int i = 0; i < 4; ++i) {
        const QColor sky = kBrandColours[(i * 2) % 9];
        const QColor ground = kBrandColours[(i * 2 + 3) % 9].darker(120);
        photoPaths.append(state.storeMedia(
            QStringLiteral("companies"),
            QStringLiteral("rasm_") + QString::number(i + 1) + QStringLiteral(".png"), "image/png",
            drawnOnce(QStringLiteral("company photo ") + QString::number(i),
                      [&] { return photoPicture(sky, ground, i % 3); })));
    }

    // Ids are handed out in table order, so the first seed gets profile 201 and user 501, the
    // second gets 202 and 502, and so on.
    int profileId = 201;
    int userId = 501;
    int index = 0;
    for (const CompanySeed &seed : kCompanies) {
        StandinCompany company;
        company.profileId = profileId++;
        company.userId = userId++;
        company.regionId = seed.regionId;
        const QString region = nameById(state.regions, seed.regionId);
        const QString category = nameById(state.categories, seed.categoryId);
        // The month is 1 + index % 9, which always has one digit, so the fixed "0" before it is
        // enough. Only the day needs padding. Index 10 gives month 02 and day 11.
        const int joinedDay = 1 + index % 28;
        const QString joined = QStringLiteral("2024-0") + QString::number(1 + index % 9) +
                               QStringLiteral("-") + (joinedDay < 10 ? QStringLiteral("0") : QString()) +
                               QString::number(joinedDay);

        Json logo = nullptr;
        // Colour and mark both come from the company index. The colour wraps after nine companies
        // and the mark after three.
        if (seed.logo == 1) {
            logo = toStd(
                state.storeMedia(QStringLiteral("companies"), QStringLiteral("logo.png"), "image/png",
                                 drawnOnce(QStringLiteral("company logo ") + QString::number(index),
                                           [&] { return logoPicture(kBrandColours[index % 9], index); })));
        } else if (seed.logo == 2) {
            // Nothing is stored in media under this path, so the /media/ route answers it with
            // 404.
            logo = "/media/companies/yoq_logo.png"; // served by nobody
        }

        Json entry = Json::object();
        entry["profile_id"] = company.profileId;
        entry["user_id"] = company.userId;
        entry["name"] = seed.name;
        entry["category"] = toStd(category);
        // Activity variants: a positive id gives that type's name, emptyText gives "", untyped
        // gives a name with no id behind it, none gives null, and missingKey leaves the key out of
        // the list entry altogether.
        Json activity = nullptr;
        if (seed.activity > 0)
            activity = toStd(nameById(state.activities, seed.activity));
        else if (seed.activity == emptyText)
            activity = "";
        else if (seed.activity == untyped)
            activity = "Baliqchilik";
        // For missingKey the "activity" member is absent from the list object, which is not the
        // same as null.
        if (seed.activity != missingKey)
            entry["activity"] = activity;
        entry["region"] = toStd(region);
        entry["district"] = seed.district;
        entry["phone"] = seed.phone;
        entry["image"] = logo;
        // Ratings cycle through 0 to 5 by index.
        entry["rating"] = index % 6;
        entry["joined_date"] = toStd(joined);
        company.listEntry = entry;

        Json detail = Json::object();
        detail["profile_id"] = company.profileId;
        detail["user_id"] = company.userId;
        detail["organization_name"] = seed.name;
        detail["description"] = seed.description ? Json(seed.description) : Json(nullptr);
        Json categoryPart = Json::object();
        categoryPart["id"] = seed.categoryId;
        categoryPart["name"] = toStd(category);
        detail["category"] = categoryPart;
        // Only positive ids give an activity_type object. emptyText, untyped, none and missingKey
        // all give null here, so the untyped name appears in the list but not in the detail.
        if (seed.activity > 0) {
            Json activityPart = Json::object();
            activityPart["id"] = seed.activity;
            activityPart["name"] = activity;
            detail["activity_type"] = activityPart;
        } else {
            detail["activity_type"] = nullptr;
        }
        detail["region"] = toStd(region);
        detail["district"] = seed.district;
        detail["address"] = seed.address ? Json(seed.address) : Json(nullptr);
        // There are three location forms. Both coordinates give lat as a number and long as text,
        // a latitude alone gives a null long, and no place gives a null location.
        if (seed.place == bothCoordinates) {
            Json location = Json::object();
            location["lat"] = seed.lat;
            // Six decimals are always written, so 69.2034 is sent as "69.203400".
            location["long"] = toStd(QString::number(seed.lng, 'f', 6)); // the service sends it as text
            detail["location"] = location;
        } else if (seed.place == latitudeOnly) {
            Json location = Json::object();
            location["lat"] = seed.lat;
            location["long"] = nullptr;
            detail["location"] = location;
        } else {
            detail["location"] = nullptr;
        }
        detail["phone"] = seed.phone;
        detail["director"] = seed.director ? Json(seed.director) : Json(nullptr);
        detail["founding_year"] = seed.foundingYear ? Json(seed.foundingYear) : Json(nullptr);
        Json images = Json::array();
        // Photos are taken in turn starting at the company index. Index 5 with two photos gets
        // paths 1 and 2 (5 % 4 and 6 % 4).
        for (int i = 0; i < seed.photos; ++i) {
            Json image = Json::object();
            image["id"] = state.nextImageId++;
            image["url"] = toStd(photoPaths[(index + i) % photoPaths.size()]);
            images.push_back(image);
        }
        detail["images"] = images;
        // The path is relative and is stored that way. companyDetail adds the base URL when the
        // record is served.
        detail["video_url"] = seed.video ? Json("/media/companies/tanishuv.mp4") : Json(nullptr);
        detail["joined_date"] = toStd(joined);
        company.detail = detail;

        area.companies.append(company);
        ++index;
    }
}
