#pragma once

#include "core/utils/json.h"
#include "standin/standin_routes.h"
#include "standin/standin_state.h"

#include <QList>
#include <QString>

// One company of the market directory, as the stand-in keeps it.
struct StandinCompany {
    int profileId = 0;
    int userId = 0;
    int regionId = 0;
    Json listEntry; // the object of the company list
    Json detail;    // the object of the detail endpoint
};

// The companies area: GET /api/users/companies/ (all, or "?region_id=N") and
// /api/users/companies/<profile id>/ (one company, a JSON 404 for an unknown id).
struct StandinCompaniesState {
    QList<StandinCompany> companies;
    bool pagedList = false; // answer the list as {"count": n, "results": [...]} instead of a bare list

    StandinCompany *byProfileId(int profileId);
};

void registerCompanyRoutes(StandinRoutes &routes, StandinState &state);
// After the reference lists: adds an activity type of its own, then the companies, their logos and photos.
void seedCompanyData(StandinState &state);
