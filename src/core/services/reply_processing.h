#pragma once

#include "core/services/api_result.h"

#include <QByteArray>
#include <QString>

// A reply's body as the HTTP client hands it over: decoded when its content type is JSON, text otherwise.
struct ReplyBody {
    bool isText = true;
    QString text;
    Json decoded;

    // Decodes a body of a JSON content type; any other body (and JSON that does not decode) stays text.
    static ReplyBody fromRaw(const QByteArray &contentType, const QByteArray &raw);
};

struct ProcessedReply {
    ApiResult result;
    bool sessionEnded = false; // an HTML page with status 404
};

// Turns one reply into the result map. Pure: the caller captures cookies and ends the session.
ProcessedReply processReply(int status, const ReplyBody &body);
