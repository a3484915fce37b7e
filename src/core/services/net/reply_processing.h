#pragma once

#include "core/services/net/api_result.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

// Decodes JSON text in one pass, keeping the key order. A key that occurs twice in one object keeps its
// first place and takes the later value. Text nested deeper than kMaxJsonDepth arrays and objects is
// refused: such a value could not be copied or printed without exhausting the stack.
namespace JsonDecode {
inline constexpr int kMaxJsonDepth = 1024;
// False for text that is not one whole JSON value (or is nested too deeply); `out` is then unspecified.
bool decode(const char *begin, const char *end, Json &out);
} // namespace JsonDecode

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
ProcessedReply processReply(int status, ReplyBody body);

// Bodies above this size are decoded on a worker thread, so a long list does not hold up the window.
inline constexpr qsizetype kWorkerDecodeBytes = 256 * 1024;

// `processReply` of the raw reply; large bodies are decoded off the calling thread and the result is
// handed back to it. Uses no application state, so it is safe on any thread.
ProcessedReply processRawReply(int status, const QByteArray &contentType, const QByteArray &body);
QCoro::Task<ProcessedReply> processRawReplyAsync(int status, QByteArray contentType, QByteArray body);
