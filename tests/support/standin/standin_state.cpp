#include "standin/standin_state.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

// Ids are taken from nextAccountId in sequence, and the assignment overwrites any account already
// stored under that id. The returned reference points at the copy held in the std::map, not at the
// local, and it stays valid while other accounts are added.
StandinAccount &StandinState::addAccount(const QString &phone, const QString &password, const QString &role,
                                         bool verified) {
    StandinAccount account;
    account.id = nextAccountId++;
    account.phone = phone;
    account.password = password;
    account.role = role;
    account.verified = verified;
    return accounts[account.id] = account;
}

// Linear scan in id order, so when phones repeat the lowest id wins.
StandinAccount *StandinState::accountByPhone(const QString &phone) {
    for (auto &[id, account] : accounts) {
        if (account.phone == phone)
            return &account;
    }
    return nullptr;
}

// Gives null for any unknown id, including the -1 that requireAccount passes when a session or
// token lookup misses.
StandinAccount *StandinState::accountById(int id) {
    const auto it = accounts.find(id);
    return it == accounts.end() ? nullptr : &it->second;
}

// Each character is drawn uniformly from the 62 letters and digits; sizeof minus one leaves out
// the terminating NUL so it is never picked. A length of zero gives an empty token.
QByteArray StandinState::randomToken(int length) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray token;
    token.reserve(length);
    for (int i = 0; i < length; ++i)
        token.append(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return token;
}

namespace {

// URL-safe base64 without padding, the encoding used for each segment of a web token.
QByteArray base64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A token shaped like the service's signed web tokens (header.payload.signature).
QByteArray webToken(const char *type, int accountId, qint64 lifetimeSecs) {
    // exp and iat are whole seconds since the epoch, so an access token made with lifetime 3600
    // has exp equal to iat plus 3600. The jti and the signature are random, so two tokens of the
    // same type for the same account still differ.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Json payload = Json::object();
    payload["token_type"] = type;
    payload["exp"] = now + lifetimeSecs;
    payload["iat"] = now;
    payload["jti"] = StandinState::randomToken(32).toStdString();
    payload["user_id"] = accountId;
    return base64Url(R"({"alg":"HS256","typ":"JWT"})") + '.' + base64Url(jsonBytes(payload)) + '.' +
           base64Url(StandinState::randomToken(32));
}

// The C locale keeps the day and month names in English whatever the system locale is, as the
// cookie expires format needs.
QByteArray httpDate(qint64 secsFromNow) {
    const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(secsFromNow);
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

} // namespace

// The session id is lowercased, so it holds only lowercase letters and digits. The access token
// lasts one hour and the refresh token seven days. Only the session id and the access token are
// registered; the refresh token is handed out but not stored. The CSRF token is filed under both
// keys, so csrfTokenOf finds it whichever way a request names its session.
StandinCredentials StandinState::openSession(int accountId) {
    StandinCredentials credentials;
    credentials.sessionId = randomToken(32).toLower();
    credentials.csrfToken = randomToken(32);
    credentials.access = webToken("access", accountId, 60 * 60);
    credentials.refresh = webToken("refresh", accountId, 7 * 24 * 60 * 60);
    sessions.insert(credentials.sessionId, accountId);
    accessTokens.insert(credentials.access, accountId);
    csrfTokens.insert(credentials.sessionId, credentials.csrfToken);
    csrfTokens.insert(credentials.access, credentials.csrfToken);
    return credentials;
}

// Unknown ids and tokens are ignored, so closing the same session twice changes nothing.
void StandinState::closeSessions(const StandinRequest &request) {
    for (const QByteArray &sessionId : request.cookieValues("sessionid")) {
        sessions.remove(sessionId);
        csrfTokens.remove(sessionId);
    }
    if (const auto token = request.bearerToken()) {
        accessTokens.remove(*token);
        csrfTokens.remove(*token);
    }
}

// A cookie counts only if it names a session that is still open; otherwise the next cookie is
// tried, then the bearer token.
std::optional<QByteArray> StandinState::csrfTokenOf(const StandinRequest &request) const {
    for (const QByteArray &sessionId : request.cookieValues("sessionid")) {
        if (sessions.contains(sessionId))
            return csrfTokens.value(sessionId);
    }
    if (const std::optional<QByteArray> token = request.bearerToken(); token && accessTokens.contains(*token))
        return csrfTokens.value(*token);
    return std::nullopt;
}

// A missing or empty expected token gives the cookie-not-set reply before the header and field are
// looked at. Otherwise the header and the form field must both equal it, so leaving either one out
// gives the missing-or-incorrect 403.
std::optional<ScriptedReply> StandinState::requireCsrf(const StandinRequest &request) const {
    const std::optional<QByteArray> expected = csrfTokenOf(request);
    const std::optional<QString> field = request.field(QStringLiteral("csrfmiddlewaretoken"));
    if (!expected || expected->isEmpty())
        return ScriptedReply::detail(QStringLiteral("CSRF Failed: CSRF cookie not set."), 403);
    if (request.header("x-csrftoken") != *expected || !field || field->toUtf8() != *expected)
        return ScriptedReply::detail(QStringLiteral("CSRF Failed: CSRF token missing or incorrect."), 403);
    return std::nullopt;
}

// The first cookie that names a live session of an existing account wins. A bearer token that
// matches no account fails at once with its own message. When only stale cookies are sent, the
// reply is "Invalid session."; with neither cookies nor a token, it is the default 401.
std::optional<ScriptedReply> StandinState::requireAccount(const StandinRequest &request,
                                                          StandinAccount **account) {
    const QList<QByteArray> sessionIds = request.cookieValues("sessionid");
    for (const QByteArray &sessionId : sessionIds) {
        if (StandinAccount *found = accountById(sessions.value(sessionId, -1))) {
            *account = found;
            return std::nullopt;
        }
    }
    const std::optional<QByteArray> token = request.bearerToken();
    if (token) {
        if (StandinAccount *found = accountById(accessTokens.value(*token, -1))) {
            *account = found;
            return std::nullopt;
        }
        return ScriptedReply::unauthorized(QStringLiteral("Given token not valid for any token type"));
    }
    if (!sessionIds.isEmpty())
        return ScriptedReply::unauthorized(QStringLiteral("Invalid session."));
    return ScriptedReply::unauthorized();
}

// Example: folder "profiles", file name "my logo.png" and nextMediaId 3 give
// /media/profiles/3_my_logo.png. Leading dots are stripped, so ".." becomes empty and then "file".
// The running number keeps two uploads with the same name apart. An empty content type is stored
// as application/octet-stream.
QString StandinState::storeMedia(const QString &folder, const QString &fileName,
                                 const QByteArray &contentType, const QByteArray &bytes) {
    // Uploaded names become part of a URL path: keep a plain, safe subset of their characters.
    QString safeName = fileName;
    safeName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    while (safeName.startsWith(QLatin1Char('.')))
        safeName.remove(0, 1);
    if (safeName.isEmpty())
        safeName = QStringLiteral("file");
    const QString path = QStringLiteral("/media/") + folder + QLatin1Char('/') +
                         QString::number(nextMediaId++) + QLatin1Char('_') + safeName;
    media.insert(
        path,
        StandinMedia{contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType, bytes});
    return path;
}

// The session cookie lasts fourteen days and is HttpOnly. The CSRF cookie lasts 364 days and is
// left readable by scripts. Both send expires and Max-Age, and the expiry dates come from the real
// clock, not from demoNow.
QList<QByteArray> StandinState::sessionCookies(const StandinCredentials &credentials) {
    const qint64 sessionAge = 14 * 24 * 60 * 60;
    const qint64 csrfAge = 364 * 24 * 60 * 60;
    return {
        "sessionid=" + credentials.sessionId + "; expires=" + httpDate(sessionAge) +
            "; HttpOnly; Max-Age=" + QByteArray::number(sessionAge) + "; Path=/; SameSite=Lax",
        "csrftoken=" + credentials.csrfToken + "; expires=" + httpDate(csrfAge) +
            "; Max-Age=" + QByteArray::number(csrfAge) + "; Path=/; SameSite=Lax",
    };
}

// Entries that are not objects, or whose id is not an integer, are skipped, so an id stored as a
// string never matches. A list that is not an array gives null. The pointer points into `list`.
const Json *findById(const Json &list, qint64 id) {
    if (!list.is_array())
        return nullptr;
    for (const Json &item : list) {
        if (item.is_object() && item.contains("id") && item["id"].is_number_integer() &&
            item["id"].get<qint64>() == id)
            return &item;
    }
    return nullptr;
}

// After trimming, the text must be an optional minus sign and one to fifteen digits. So "12", " 12
// " and "-3" parse, but "+3", "1.0" and an empty text give nullopt. Fifteen digits stay well
// inside qint64, so toLongLong cannot overflow.
std::optional<qint64> parseWholeNumber(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,15}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toLongLong();
}
