#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// What every call of the service client gives back: `data` on success, `message` on failure, and
// `statusCode` 401 when the reply ended the session.
struct ApiResult {
    bool success = false;
    Json data;
    QString message;
    std::optional<int> statusCode;

    static ApiResult ok(Json data) { return {true, std::move(data), {}, std::nullopt}; }
    static ApiResult failure(QString message) { return {false, Json(), std::move(message), std::nullopt}; }
};
