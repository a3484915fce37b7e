#pragma once

#include "standin/standin_reply.h"
#include "standin/standin_request.h"
#include "standin/standin_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The built-in routes of the stand-in. A pattern is a path whose "<name>" segments match any one
// segment (captured in order) and whose final "<*>" segment matches the rest of the path.
class StandinRoutes {
public:
    using Handler = std::function<ScriptedReply(const StandinRequest &request, const QStringList &args)>;

    void add(const QByteArray &method, const QString &pattern, Handler handler);

    // The handler for a request's method and path, with the captured segments; nullptr when none.
    const Handler *match(const QByteArray &method, const QString &path, QStringList *args) const;
    // Whether any method has a route for the path (to tell 405 from 404).
    bool knowsPath(const QString &path) const;

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        bool matchesRest = false;
        Handler handler;
    };
    static bool matches(const Route &route, const QString &path, QStringList *args);

    QList<Route> m_routes;
};

// The areas of the marketplace (standin_areas.cpp lists them, one line each).
void registerAccountRoutes(StandinRoutes &routes, StandinState &state);   // standin_accounts.cpp
void registerProfileRoutes(StandinRoutes &routes, StandinState &state);   // standin_profile.cpp
void registerReferenceRoutes(StandinRoutes &routes, StandinState &state); // standin_reference.cpp
void registerMediaRoutes(StandinRoutes &routes, StandinState &state);     // standin_media.cpp
void registerTranslateRoutes(StandinRoutes &routes, StandinState &state); // standin_translate.cpp
void registerTileRoutes(StandinRoutes &routes, StandinState &state);      // standin_tiles.cpp
void registerPathTileRoutes(StandinRoutes &routes, StandinState &state);  // standin_tiles.cpp, last

void seedReferenceData(StandinState &state);
void seedAccountData(StandinState &state);   // after the reference lists
void seedProfileData(StandinState &state);   // after the accounts
void seedMediaData(StandinState &state);     // the demo photo and clip, and a hostile file name
void seedChatMediaData(StandinState &state); // after the chat: the demo clip in a conversation
void registerChatMediaRoutes(StandinRoutes &routes, StandinState &state); // none: /media/ serves the clip

// The profile object of an account, made empty on first use.
Json &profileOf(StandinState &state, StandinAccount &account);
// A reference list's entry: {"id": id, "name": name} (standin_reference.cpp).
Json namedEntry(int id, const char *name);
