#pragma once

// Helpers every area of the stand-in uses to read requests and write the service's error replies.

#include "core/utils/json.h"
#include "standin/standin_reply.h"
#include "standin/standin_request.h"

#include <QHash>
#include <QString>
#include <initializer_list>
#include <optional>

// The service's "required" text.
inline const char *const kStandinRequired = "Ushbu maydon to'ldirilishi shart.";

// The text of a JSON body member; numbers are taken in their text form, like the service's text fields.
std::optional<QString> textMember(const Json &body, const char *key);
// Adds one text to a field-error object ({"field": ["text", ...]}).
void addError(Json &errors, const QString &field, const QString &text);
// Reads the named members of a JSON body, adding a "required" error for each one missing or blank.
QHash<QString, QString> readFields(const Json &body, std::initializer_list<const char *> keys, Json &errors);
// The JSON object body of a request, or the service's 400 reply for anything else.
std::optional<ScriptedReply> requireJsonObject(const StandinRequest &request, Json &body);
// The service's 415 reply unless the request is multipart/form-data.
std::optional<ScriptedReply> requireMultipart(const StandinRequest &request);
// A whole-number form field: absent gives nothing; a text that is not a whole number adds an error.
std::optional<qint64> wholeNumberField(const StandinRequest &request, const QString &field, Json &errors);
