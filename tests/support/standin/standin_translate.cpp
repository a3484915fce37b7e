// The machine-translation endpoint, LibreTranslate style: POST /translate with {"q", "source", "target",
// "format"} answers {"translatedText": "[<target>] <q>"}, a fake but predictable translation.
#include "standin/standin_routes.h"

namespace {

ScriptedReply translationError(const char *text, int status) {
    Json body = Json::object();
    body["error"] = text;
    return ScriptedReply::json(body, status);
}

} // namespace

void registerTranslateRoutes(StandinRoutes &routes, StandinState &) {
    routes.add("POST", QStringLiteral("/translate"), [](const StandinRequest &request, const QStringList &) {
        const Json body = request.json();
        if (!body.is_object())
            return translationError("Invalid request: body is not JSON", 400);
        if (!body.contains("q") || !body["q"].is_string())
            return translationError("Invalid request: missing q parameter", 400);
        if (!body.contains("target") || !body["target"].is_string())
            return translationError("Invalid request: missing target parameter", 400);
        // Appended piece by piece: GCC 12 warns falsely about `"[" + std::string` at -O2.
        std::string translated = "[";
        translated += body["target"].get<std::string>();
        translated += "] ";
        translated += body["q"].get<std::string>();
        Json reply = Json::object();
        reply["translatedText"] = translated;
        return ScriptedReply::json(reply);
    });
}
