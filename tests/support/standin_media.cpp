// Uploaded and seeded files, served under /media/.
#include "standin_routes.h"

void registerMediaRoutes(StandinRoutes &routes, StandinState &state) {
    StandinState *s = &state;
    routes.add("GET", QStringLiteral("/media/<*>"), [s](const StandinRequest &request, const QStringList &) {
        const auto it = s->media.constFind(request.path);
        if (it == s->media.constEnd())
            return ScriptedReply::notFound();
        return ScriptedReply::raw(it->bytes, it->contentType);
    });
}
