#pragma once

#include "core/services/net/api_result.h"
#include "core/services/api_service.h"
#include "core/utils/json.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The credentials an account reply carries, read from the reply body's top level.
struct AuthData {
    std::optional<QString> session; // session_id
    std::optional<QString> csrf;    // csrf_token
    std::optional<qint64> userId;   // id
    std::optional<QString> access;  // access (the bearer access token)
    std::optional<QString> role;    // role, as sent

    // Throws ParseError on a value of the wrong kind; unknown keys are ignored.
    static AuthData fromJson(const Json &json);
};

// The reading of an account call's result map.
struct AuthResponse {
    bool success = false;
    std::optional<QString> message;
    std::optional<AuthData> data;

    // Reads a result map in its JSON form ({success, data, message, ...}); throws ParseError on a value
    // of the wrong kind.
    static AuthResponse fromJson(const Json &json);
    // Reads the result map of an account call: its `success`, its `message` on failure, and on success
    // the reply's object with its credentials and message; throws ParseError on a value of the wrong kind.
    static AuthResponse fromResult(const ApiResult &result);
};

// The client of the account endpoints. Keeps no state and stores nothing; every call answers, never throws.
class AuthService {
public:
    explicit AuthService(IApiService &api = ApiService::instance());

    QCoro::Task<AuthResponse> login(QString phone, QString password);
    // Registration of a seller (`register` is a reserved word of the language).
    QCoro::Task<AuthResponse> register_(QString phone, QString password, QString confirmation);
    QCoro::Task<AuthResponse> verify(QString phone, QString code);
    QCoro::Task<AuthResponse> forgotPasswordSendCode(QString phone);
    QCoro::Task<AuthResponse> forgotPasswordVerify(QString phone, QString code, QString newPassword,
                                                   QString confirmation);
    // True once the POST has returned, whatever it says; false only when the call itself fails.
    QCoro::Task<bool> logout();

private:
    QCoro::Task<AuthResponse> send(QString path, Json body, std::function<QString()> failureText);

    IApiService *m_api;
};
