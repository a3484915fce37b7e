#pragma once

// The product area of the stand-in: the category list, the sellers' products, their photos and videos.

#include "core/utils/json.h"
#include "standin/standin_reply.h"
#include "standin/standin_routes.h"
#include "standin/standin_state.h"

#include <QList>
#include <QString>

// One product as the service keeps it: the account that owns it and its record as the service sends it.
struct StandinProduct {
    int ownerId = 0;
    Json record; // "id", "name", "category" {id, name}, "price", "quantity", ..., "images", "video_url"
};

struct StandinProductsState {
    Json categories = Json::array(); // GET /api/categories/, in order
    QList<StandinProduct> products;  // every seller's, oldest first
    int nextProductId = 1;
    int nextImageId = 1001;
    // The seller's list comes as {"count", "next", "previous", "results"} instead of a bare array.
    bool pagedList = false;

    StandinProduct *find(qint64 id);
    // The products of one account, in order.
    QList<const StandinProduct *> ownedBy(int accountId) const;
    // Products whose status, lower-cased, is "pending" (the moderation queue), in order.
    QList<StandinProduct *> pending();
};

// Routes and demo data of the area (standin_areas.cpp lists them).
void registerProductRoutes(StandinRoutes &routes, StandinState &state);
void seedProductData(StandinState &state); // after the accounts

// Replies for StandinServer::script on the product paths.
namespace StandinProductReplies {
// A list whose one product has "quantity" "5": a reply no reader may accept.
ScriptedReply badRecord();
// 500 with a JSON body.
ScriptedReply serverError();
// 404 with an HTML page (the service's own "not found" page, which ends the session).
ScriptedReply htmlNotFound();
// A JSON reply (an empty list unless given) that arrives `ms` later.
ScriptedReply delayed(int ms, const Json &body = Json::array());
} // namespace StandinProductReplies
