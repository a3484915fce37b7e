#include "standin/standin_areas.h"
#include "standin/standin_chat.h"
#include "standin/standin_companies.h"
#include "standin/standin_moderation.h"
#include "standin/standin_products.h"

// One line per area. An area that has no demo data or no chat frames leaves that entry null.
const QList<StandinArea> &standinAreas() {
    static const QList<StandinArea> areas{
        {"reference", registerReferenceRoutes, seedReferenceData, nullptr},
        {"accounts", registerAccountRoutes, seedAccountData, nullptr},
        {"profile", registerProfileRoutes, seedProfileData, nullptr},
        {"products", registerProductRoutes, seedProductData, nullptr},
        {"media", registerMediaRoutes, seedMediaData, nullptr},
        {"translate", registerTranslateRoutes, nullptr, nullptr},
        {"chat", registerChatRoutes, seedChatData, onChatFrame},
        {"chat media", registerChatMediaRoutes, seedChatMediaData, nullptr},
        {"tiles", registerTileRoutes, nullptr, nullptr},
        {"companies", registerCompanyRoutes, seedCompanyData, nullptr},
        {"moderation", registerModerationRoutes, seedModerationData, nullptr},
        {"path tiles", registerPathTileRoutes, nullptr, nullptr}, // last: it takes any three-segment path
    };
    return areas;
}
