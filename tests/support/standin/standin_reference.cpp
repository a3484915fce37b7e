// Reference lists: regions, districts of a region, organisation categories, activity types.
#include "standin/standin_reference.h"
#include "standin/standin_routes.h"

// It builds the {id, name} object shared by every reference list; district entries add "region" on
// top of it.
Json namedEntry(int id, const char *name) {
    Json entry = Json::object();
    entry["id"] = id;
    entry["name"] = name;
    return entry;
}

namespace {

// With no region_id query item, it returns every district. A region_id that is not a whole number
// gives a field error. Otherwise it returns the districts whose "region" equals the id, in seed
// order. An unknown id yields an empty list, not an error. Example: region_id=2 gives the four
// districts with ids 6–9.
ScriptedReply districts(StandinState &state, const StandinRequest &request) {
    const std::optional<QString> regionText = request.queryItem(QStringLiteral("region_id"));
    if (!regionText)
        return ScriptedReply::json(state.districts);
    const std::optional<qint64> regionId = parseWholeNumber(*regionText);
    if (!regionId) {
        Json errors = Json::object();
        errors["region_id"] = Json::array({"Butun son kiriting."});
        return ScriptedReply::fieldErrors(errors);
    }
    Json list = Json::array();
    for (const Json &district : state.districts) {
        if (district["region"] == *regionId)
            list.push_back(district);
    }
    ScriptedReply reply = ScriptedReply::json(list);
    // Tests set a delay per region id in StandinReferenceState; a region not in the map replies at
    // once. Only the filtered reply can be delayed.
    reply.delayMs = state.area<StandinReferenceState>().districtDelayMs.value(*regionId, 0);
    return reply;
}

} // namespace

// All four routes are GET and read the lists at request time, so changes made after registration
// appear in replies.
void registerReferenceRoutes(StandinRoutes &routes, StandinState &state) {
    StandinState *s = &state;
    routes.add("GET", QStringLiteral("/api/users/regions/"),
               [s](const StandinRequest &, const QStringList &) { return ScriptedReply::json(s->regions); });
    routes.add("GET", QStringLiteral("/api/users/districts/"),
               [s](const StandinRequest &request, const QStringList &) { return districts(*s, request); });
    routes.add(
        "GET", QStringLiteral("/api/users/categories/"),
        [s](const StandinRequest &, const QStringList &) { return ScriptedReply::json(s->categories); });
    routes.add(
        "GET", QStringLiteral("/api/users/activities/"),
        [s](const StandinRequest &, const QStringList &) { return ScriptedReply::json(s->activities); });
}

// Ids are 1-based and follow the listing order. Regions get 1–14. Districts are numbered across
// all regions in one sequence (1–5 for the first region, 6–9 for the second) and each records its
// region's id. Categories and activities each count from 1 on their own.
void seedReferenceData(StandinState &state) {
    struct RegionSeed {
        const char *name;
        std::initializer_list<const char *> districts;
    };
    static const RegionSeed regions[] = {
        {"Andijon viloyati",
         {"Andijon shahri", "Asaka tumani", "Xonobod shahri", "Shahrixon tumani", "Baliqchi tumani"}},
        {"Buxoro viloyati", {"Buxoro shahri", "G'ijduvon tumani", "Kogon tumani", "Qorako'l tumani"}},
        {"Farg'ona viloyati",
         {"Farg'ona shahri", "Marg'ilon shahri", "Qo'qon shahri", "Rishton tumani", "Quva tumani"}},
        {"Jizzax viloyati", {"Jizzax shahri", "Zomin tumani", "G'allaorol tumani", "Forish tumani"}},
        {"Xorazm viloyati", {"Urganch shahri", "Xiva shahri", "Shovot tumani", "Hazorasp tumani"}},
        {"Namangan viloyati", {"Namangan shahri", "Chust tumani", "Pop tumani", "Uchqo'rg'on tumani"}},
        {"Navoiy viloyati", {"Navoiy shahri", "Zarafshon shahri", "Karmana tumani", "Nurota tumani"}},
        {"Qashqadaryo viloyati", {"Qarshi shahri", "Shahrisabz shahri", "Kitob tumani", "G'uzor tumani"}},
        {"Samarqand viloyati",
         {"Samarqand shahri", "Kattaqo'rg'on shahri", "Urgut tumani", "Pastdarg'om tumani"}},
        {"Sirdaryo viloyati", {"Guliston shahri", "Yangiyer shahri", "Boyovut tumani", "Sirdaryo tumani"}},
        {"Surxondaryo viloyati", {"Termiz shahri", "Denov tumani", "Sherobod tumani", "Boysun tumani"}},
        {"Toshkent viloyati",
         {"Nurafshon shahri", "Chirchiq shahri", "Olmaliq shahri", "Angren shahri", "Zangiota tumani"}},
        {"Toshkent shahri",
         {"Chilonzor tumani", "Yunusobod tumani", "Mirzo Ulug'bek tumani", "Yakkasaroy tumani",
          "Shayxontohur tumani", "Mirobod tumani"}},
        {"Qoraqalpog'iston Respublikasi",
         {"Nukus shahri", "Xo'jayli tumani", "Beruniy tumani", "To'rtko'l tumani"}},
    };
    static const char *const categories[] = {"Ishlab chiqaruvchi", "Importyor", "Distribyutor", "Eksportyor"};
    static const char *const activities[] = {
        "Ishlab chiqarish",  "Savdo",
        "Xizmat ko'rsatish", "Qishloq xo'jaligi",
        "Qurilish",          "Transport",
        "IT va texnologiya", "Ta'lim",
        "Sog'liqni saqlash", "Turizm va mehmonxona",
        "Moliya va bank",    "Ulgurji savdo",
        "Chakana savdo",     "Oziq-ovqat sanoati",
    };

    // Fresh arrays make reseeding replace the lists instead of appending to them.
    state.regions = Json::array();
    state.districts = Json::array();
    int regionId = 1;
    int districtId = 1;
    for (const RegionSeed &region : regions) {
        state.regions.push_back(namedEntry(regionId, region.name));
        for (const char *district : region.districts) {
            Json entry = namedEntry(districtId++, district);
            entry["region"] = regionId;
            state.districts.push_back(entry);
        }
        // regionId advances only after the inner loop, so each district receives the id its region
        // was just given.
        ++regionId;
    }
    state.categories = Json::array();
    int id = 1;
    for (const char *name : categories)
        state.categories.push_back(namedEntry(id++, name));
    state.activities = Json::array();
    id = 1;
    for (const char *name : activities)
        state.activities.push_back(namedEntry(id++, name));
}
