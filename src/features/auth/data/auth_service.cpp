#include "features/auth/data/auth_service.h"

#include "core/utils/app_strings.h"
#include "core/utils/json_read.h"
#include "features/auth/data/models/user_model.h"
#include "i18n/translations.h"

#include <QDebug>
#include <exception>

namespace {

// The first of the keys that holds a value; it must be a text.
std::optional<QString> firstText(const Json &object, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        if (std::optional<QString> text = JsonRead::optionalText(object, key))
            return text;
    }
    return std::nullopt;
}

} // namespace

AuthData AuthData::fromJson(const Json &json) {
    AuthData data;
    data.session = JsonRead::optionalText(json, "session_id");
    data.csrf = JsonRead::optionalText(json, "csrf_token");
    data.userId = JsonRead::optionalWholeNumber(json, "id");
    data.access = JsonRead::optionalText(json, "access");
    data.role = JsonRead::optionalText(json, "role");
    return data;
}

AuthResponse AuthResponse::fromJson(const Json &json) {
    if (!json.is_object())
        throw ParseError("expected a JSON object");
    const Json *inner = JsonRead::member(json, "data");
    const bool innerIsObject = inner && inner->is_object();

    const Json *source = nullptr;
    if (innerIsObject)
        source = inner;
    else if (JsonRead::member(json, "session_id") || JsonRead::member(json, "access") || JsonRead::member(json, "id"))
        source = &json;

    std::optional<QString> innerMessage;
    if (innerIsObject)
        innerMessage = firstText(*inner, {"message", "detail", "error"});

    AuthResponse response;
    if (const Json *success = JsonRead::member(json, "success")) {
        if (!success->is_boolean())
            throw ParseError("\"success\": expected a boolean");
        response.success = success->get<bool>();
    } else {
        response.success = JsonRead::member(json, "error") == nullptr;
    }

    response.message = firstText(json, {"message", "detail"});
    if (!response.message)
        response.message = innerMessage;
    if (source)
        response.data = AuthData::fromJson(*source);
    return response;
}

AuthResponse AuthResponse::fromResult(const ApiResult &result) {
    AuthResponse response;
    response.success = result.success;
    if (!result.success) {
        if (!result.message.isEmpty())
            response.message = result.message;
        return response;
    }
    if (result.data.is_object()) {
        response.message = firstText(result.data, {"message", "detail", "error"});
        response.data = AuthData::fromJson(result.data);
    }
    return response;
}

AuthService::AuthService(IApiService &api)
    : m_api(&api) {}

QCoro::Task<AuthResponse> AuthService::send(QString path, Json body, std::function<QString()> failureText) {
    try {
        const ApiResult result = co_await m_api->post(path, std::move(body));
        co_return AuthResponse::fromResult(result);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ Unreadable reply from ") + path + QStringLiteral(": ") +
                                  QString::fromUtf8(e.what());
    }
    AuthResponse failed;
    failed.success = false;
    failed.message = failureText(); // in the language current now
    co_return failed;
}

QCoro::Task<AuthResponse> AuthService::login(QString phone, QString password) {
    Json body = Json::object();
    body["phone_number"] = phone.toStdString();
    body["password"] = password.toStdString();
    std::function<QString()> failureText = [] { return AppStrings::errorLogin(); };
    co_return co_await send(QStringLiteral("/auth/login/"), std::move(body), std::move(failureText));
}

QCoro::Task<AuthResponse> AuthService::register_(QString phone, QString password, QString confirmation) {
    Json body = Json::object();
    body["phone_number"] = phone.toStdString();
    body["password"] = password.toStdString();
    body["password2"] = confirmation.toStdString();
    body["role"] = "seller";
    std::function<QString()> failureText = [] { return AppStrings::errorRegister(); };
    co_return co_await send(QStringLiteral("/auth/register/"), std::move(body), std::move(failureText));
}

QCoro::Task<AuthResponse> AuthService::verify(QString phone, QString code) {
    Json body = Json::object();
    body["phone_number"] = phone.toStdString();
    body["code"] = code.toStdString();
    std::function<QString()> failureText = [] { return AppStrings::errorCode(); };
    co_return co_await send(QStringLiteral("/auth/verify/"), std::move(body), std::move(failureText));
}

QCoro::Task<AuthResponse> AuthService::forgotPasswordSendCode(QString phone) {
    Json body = Json::object();
    body["phone_number"] = phone.toStdString();
    std::function<QString()> failureText = [] { return QStringLiteral("Kod yuborishda xatolik"); };
    co_return co_await send(QStringLiteral("/auth/forgot-password/send/"), std::move(body), std::move(failureText));
}

QCoro::Task<AuthResponse> AuthService::forgotPasswordVerify(QString phone, QString code, QString newPassword,
                                                            QString confirmation) {
    Json body = Json::object();
    body["phone_number"] = phone.toStdString();
    body["code"] = code.toStdString();
    body["new_password"] = newPassword.toStdString();
    body["confirm_password"] = confirmation.toStdString();
    std::function<QString()> failureText = [] { return QStringLiteral("Parolni o'zgartirishda xatolik"); };
    co_return co_await send(QStringLiteral("/auth/forgot-password/verify/"), std::move(body), std::move(failureText));
}

QCoro::Task<bool> AuthService::logout() {
    try {
        co_await m_api->post(QStringLiteral("/auth/logout/"), Json::object());
        co_return true;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("⚠️ Sign-out request failed: ") +
                                  QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("⚠️ Sign-out request failed");
    }
    co_return false;
}
