// Account calls: sign-in, registration with its SMS code, password recovery, sign-out.
#include "standin/standin_forms.h"
#include "standin/standin_routes.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// Messages shared by registration, code checks and recovery. Each is placed under the field that
// its error names.
const char *const kPasswordsDiffer = "Parollar mos kelmadi.";
const char *const kPasswordTooShort = "Parol kamida 6 ta belgidan iborat bo'lishi kerak.";
const char *const kUserNotFound = "Bu telefon raqam bilan foydalanuvchi topilmadi.";
const char *const kWrongCode = "Tasdiqlash kodi noto'g'ri.";
// Registration checks the length only for a non-empty password, while recovery checks every new
// password. For example, "abc12" has 5 characters and is refused with kPasswordTooShort.
constexpr int kMinPasswordLength = 6;

// The phone must be exactly 998 followed by nine digits, with no plus sign or spaces.
// "998901234567" (12 characters) passes, while "+998901234567" and "99890123456" fail. The pattern
// is compiled once, on the first call.
bool isPhoneNumber(const QString &phone) {
    static const QRegularExpression pattern(QStringLiteral("^998[0-9]{9}$"));
    return pattern.match(phone).hasMatch();
}

// purpose only labels the log line. Each caller passes a code it has already stored on the
// account.
void sendSms(const QString &phone, const QString &code, const char *purpose) {
    // The stand-in sends no SMS: the code goes to the console for whoever runs the demo.
    qInfo().noquote() << QStringLiteral("zarn-standin: SMS code for +") + phone + QStringLiteral(" (") +
                             QString::fromLatin1(purpose) + QStringLiteral("): ") + code;
}

// A signed-in reply: the credentials at the body's top level and the two session cookies.
ScriptedReply signedIn(StandinState &state, const StandinAccount &account, const QString &message) {
    // openSession issues fresh credentials for the account id. The same set goes into the body
    // and, through sessionCookies, into the reply's cookies, so both carry one session.
    const StandinCredentials credentials = state.openSession(account.id);
    Json body = Json::object();
    body["message"] = toStd(message);
    body["session_id"] = credentials.sessionId.toStdString();
    body["csrf_token"] = credentials.csrfToken.toStdString();
    body["id"] = account.id;
    body["access"] = credentials.access.toStdString();
    body["refresh"] = credentials.refresh.toStdString();
    body["role"] = toStd(account.role);
    body["phone_number"] = toStd(account.phone);
    ScriptedReply reply = ScriptedReply::json(body);
    reply.setCookies = StandinState::sessionCookies(credentials);
    return reply;
}

// A body whose only member is the message.
Json messageBody(const char *text) {
    Json body = Json::object();
    body["message"] = text;
    return body;
}

// Missing fields are answered before any lookup. An unknown phone and a wrong password get the
// same non_field_errors message. The verified flag is checked only after the password matches, so
// an unverified account with the right password is told to enter its code.
ScriptedReply login(StandinState &state, const StandinRequest &request) {
    Json body;
    if (auto refusal = requireJsonObject(request, body))
        return *refusal;
    Json errors = Json::object();
    const auto fields = readFields(body, {"phone_number", "password"}, errors);
    if (!errors.empty())
        return ScriptedReply::fieldErrors(errors);

    StandinAccount *account = state.accountByPhone(fields.value(QStringLiteral("phone_number")));
    if (!account || account->password != fields.value(QStringLiteral("password"))) {
        addError(errors, "non_field_errors", QStringLiteral("Telefon raqam yoki parol noto'g'ri."));
        return ScriptedReply::fieldErrors(errors);
    }
    if (!account->verified) {
        addError(errors, "non_field_errors",
                 QStringLiteral("Telefon raqam tasdiqlanmagan. SMS orqali yuborilgan kodni kiriting."));
        return ScriptedReply::fieldErrors(errors);
    }
    return signedIn(state, *account, QStringLiteral("Tizimga muvaffaqiyatli kirdingiz."));
}

// Collects every field error before replying. A verified account on the phone is refused. An
// unverified one is reused, so registering again replaces its password and role and issues a new
// code. The role defaults to seller when absent, and only seller or customer are accepted.
ScriptedReply registerAccount(StandinState &state, const StandinRequest &request) {
    Json body;
    if (auto refusal = requireJsonObject(request, body))
        return *refusal;
    Json errors = Json::object();
    const auto fields = readFields(body, {"phone_number", "password", "password2"}, errors);
    const QString phone = fields.value(QStringLiteral("phone_number"));
    const QString password = fields.value(QStringLiteral("password"));
    const QString role = textMember(body, "role").value_or(QStringLiteral("seller"));

    // Both the lookup and the format check are skipped for an empty phone.
    StandinAccount *existing = phone.isEmpty() ? nullptr : state.accountByPhone(phone);
    if (!phone.isEmpty() && !isPhoneNumber(phone))
        addError(errors, "phone_number",
                 QStringLiteral("Telefon raqam 998XXXXXXXXX formatida bo'lishi kerak."));
    else if (existing && existing->verified)
        addError(errors, "phone_number",
                 QStringLiteral("Bu telefon raqam bilan foydalanuvchi allaqachon mavjud."));
    if (!password.isEmpty() && password.size() < kMinPasswordLength)
        addError(errors, "password", QString::fromUtf8(kPasswordTooShort));
    // password2 is compared only when readFields returned it.
    if (fields.contains(QStringLiteral("password2")) && fields.value(QStringLiteral("password2")) != password)
        addError(errors, "password2", QString::fromUtf8(kPasswordsDiffer));
    if (role != QLatin1String("seller") && role != QLatin1String("customer"))
        addError(errors, "role", QStringLiteral("\"") + role + QStringLiteral("\" yaroqli tanlov emas."));
    if (!errors.empty())
        return ScriptedReply::fieldErrors(errors);

    // A phone with an unverified account keeps that account and its id. A new phone gets a new
    // account created with false as its last argument.
    StandinAccount &account = existing ? *existing : state.addAccount(phone, password, role, false);
    account.password = password;
    account.role = role;
    // Every account receives the same state.smsCode, and it is also written to the console.
    account.registrationCode = state.smsCode;
    sendSms(phone, account.registrationCode, "registration");

    Json reply = Json::object();
    reply["message"] = "Ro'yxatdan o'tdingiz. Telefon raqamingizga SMS kod yuborildi.";
    reply["phone_number"] = toStd(phone);
    return ScriptedReply::json(reply, 201);
}

// An unknown phone is reported as a field error. An account that is already verified, or has no
// pending code, gets a plain 400 detail instead. Spaces around the submitted code are trimmed
// away. On success the code is cleared, so it cannot be used twice, and the reply signs the
// account in.
ScriptedReply verify(StandinState &state, const StandinRequest &request) {
    Json body;
    if (auto refusal = requireJsonObject(request, body))
        return *refusal;
    Json errors = Json::object();
    const auto fields = readFields(body, {"phone_number", "code"}, errors);
    if (!errors.empty())
        return ScriptedReply::fieldErrors(errors);

    StandinAccount *account = state.accountByPhone(fields.value(QStringLiteral("phone_number")));
    if (!account) {
        addError(errors, "phone_number", QString::fromUtf8(kUserNotFound));
        return ScriptedReply::fieldErrors(errors);
    }
    if (account->verified || account->registrationCode.isEmpty())
        return ScriptedReply::detail(QStringLiteral("Telefon raqam allaqachon tasdiqlangan."), 400);
    if (fields.value(QStringLiteral("code")).trimmed() != account->registrationCode) {
        addError(errors, "code", QString::fromUtf8(kWrongCode));
        return ScriptedReply::fieldErrors(errors);
    }
    account->verified = true;
    account->registrationCode.clear();
    return signedIn(state, *account, QStringLiteral("Telefon raqam tasdiqlandi."));
}

// Only verified accounts receive a recovery code, and unknown and unverified phones get the same
// error. Each send overwrites recoveryCode with state.smsCode.
ScriptedReply forgotPasswordSend(StandinState &state, const StandinRequest &request) {
    Json body;
    if (auto refusal = requireJsonObject(request, body))
        return *refusal;
    Json errors = Json::object();
    const auto fields = readFields(body, {"phone_number"}, errors);
    if (!errors.empty())
        return ScriptedReply::fieldErrors(errors);

    StandinAccount *account = state.accountByPhone(fields.value(QStringLiteral("phone_number")));
    if (!account || !account->verified) {
        addError(errors, "phone_number", QString::fromUtf8(kUserNotFound));
        return ScriptedReply::fieldErrors(errors);
    }
    account->recoveryCode = state.smsCode;
    sendSms(account->phone, account->recoveryCode, "password recovery");
    return ScriptedReply::json(messageBody("Tasdiqlash kodi telefon raqamingizga yuborildi."));
}

ScriptedReply forgotPasswordVerify(StandinState &state, const StandinRequest &request) {
    Json body;
    if (auto refusal = requireJsonObject(request, body))
        return *refusal;
    Json errors = Json::object();
    const auto fields =
        readFields(body, {"phone_number", "code", "new_password", "confirm_password"}, errors);
    if (!errors.empty())
        return ScriptedReply::fieldErrors(errors);

    StandinAccount *account = state.accountByPhone(fields.value(QStringLiteral("phone_number")));
    if (!account || !account->verified) {
        addError(errors, "phone_number", QString::fromUtf8(kUserNotFound));
        return ScriptedReply::fieldErrors(errors);
    }
    const QString newPassword = fields.value(QStringLiteral("new_password"));
    // The isEmpty guard matters: with no code sent, an empty submitted code would otherwise equal
    // the empty recoveryCode and pass.
    if (account->recoveryCode.isEmpty() ||
        fields.value(QStringLiteral("code")).trimmed() != account->recoveryCode)
        addError(errors, "code", QString::fromUtf8(kWrongCode));
    if (newPassword.size() < kMinPasswordLength)
        addError(errors, "new_password", QString::fromUtf8(kPasswordTooShort));
    if (fields.value(QStringLiteral("confirm_password")) != newPassword)
        addError(errors, "confirm_password", QString::fromUtf8(kPasswordsDiffer));
    // The code, the length and the confirmation are all checked, then reported together in one
    // reply.
    if (!errors.empty())
        return ScriptedReply::fieldErrors(errors);

    account->password = newPassword;
    account->recoveryCode.clear();
    // A new password ends the account's other sessions.
    for (auto it = state.sessions.begin(); it != state.sessions.end();)
        it = it.value() == account->id ? state.sessions.erase(it) : std::next(it);
    for (auto it = state.accessTokens.begin(); it != state.accessTokens.end();)
        it = it.value() == account->id ? state.accessTokens.erase(it) : std::next(it);
    return ScriptedReply::json(messageBody("Parol muvaffaqiyatli o'zgartirildi."));
}

ScriptedReply logout(StandinState &state, const StandinRequest &request) {
    // closeSessions works from the request itself. The reply is the same whether or not it found a
    // session.
    state.closeSessions(request);
    return ScriptedReply::json(messageBody("Tizimdan chiqdingiz."));
}

} // namespace

void registerAccountRoutes(StandinRoutes &routes, StandinState &state) {
    // The handlers capture a pointer to state, so state must outlive routes. Each handler ignores
    // its second argument.
    StandinState *s = &state;
    routes.add("POST", QStringLiteral("/auth/login/"),
               [s](const StandinRequest &request, const QStringList &) { return login(*s, request); });
    routes.add(
        "POST", QStringLiteral("/auth/register/"),
        [s](const StandinRequest &request, const QStringList &) { return registerAccount(*s, request); });
    routes.add("POST", QStringLiteral("/auth/verify/"),
               [s](const StandinRequest &request, const QStringList &) { return verify(*s, request); });
    routes.add(
        "POST", QStringLiteral("/auth/forgot-password/send/"),
        [s](const StandinRequest &request, const QStringList &) { return forgotPasswordSend(*s, request); });
    routes.add("POST", QStringLiteral("/auth/forgot-password/verify/"),
               [s](const StandinRequest &request, const QStringList &) {
                   return forgotPasswordVerify(*s, request);
               });
    routes.add("POST", QStringLiteral("/auth/logout/"),
               [s](const StandinRequest &request, const QStringList &) { return logout(*s, request); });
}

void seedAccountData(StandinState &state) {
    // Each demo account is added only when its phone is missing, so seeding twice adds no
    // duplicates.
    if (!state.accountByPhone(QStringLiteral("998901234567")))
        state.addAccount(QStringLiteral("998901234567"), QStringLiteral("demo1234"),
                         QStringLiteral("seller"));
    if (!state.accountByPhone(QStringLiteral("998900000001")))
        state.addAccount(QStringLiteral("998900000001"), QStringLiteral("moder1234"),
                         QStringLiteral("moderator"));
}
