#pragma once

#include "core/utils/json.h"
#include "standin/standin_reply.h"
#include "standin/standin_request.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUrl>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

// One user of the marketplace.
struct StandinAccount {
    int id = 0;
    QString phone; // twelve digits, beginning 998
    QString password;
    QString role = QStringLiteral("seller");
    bool verified = true;
    QString registrationCode; // SMS code of a registration not yet confirmed; empty when none
    QString recoveryCode;     // SMS code of a password recovery under way; empty when none
    Json profile;             // the profile object; null until the profile area makes one
};

// A file the stand-in serves under /media/.
struct StandinMedia {
    QByteArray contentType;
    QByteArray bytes;
};

// The credentials of one signed-in session.
struct StandinCredentials {
    QByteArray sessionId;
    QByteArray csrfToken;
    QByteArray access;
    QByteArray refresh;
};

// The in-memory data of the stand-in marketplace, shared by the route areas. Tests may read and change
// it directly (through StandinServer::state()).
struct StandinState {
    QUrl baseUrl;
    QString smsCode = QStringLiteral("1234"); // the code every SMS "sends"

    std::map<int, StandinAccount> accounts; // by id
    QHash<QByteArray, int> sessions;        // sessionid cookie -> account id
    QHash<QByteArray, int> accessTokens;    // bearer token -> account id

    // Session id and bearer token -> the CSRF token of their session.
    QHash<QByteArray, QByteArray> csrfTokens;

    // Reference lists, each a JSON array of objects in the order the service gives them.
    Json regions = Json::array();
    Json districts = Json::array(); // each with "region" holding its region's id
    Json categories = Json::array();
    Json activities = Json::array();

    QHash<QString, StandinMedia> media; // by path, such as "/media/profiles/3_logo.png"

    // The moment the demo data is dated from ("3 days ago", a product's creation time): now, unless a
    // test fixes it so the same data comes out on every run. Sessions and cookies always use the real
    // time.
    QDateTime demoEpoch;
    QDateTime demoNow() const { return demoEpoch.isValid() ? demoEpoch : QDateTime::currentDateTimeUtc(); }

    int nextAccountId = 1;
    int nextProfileId = 101; // profiles are numbered apart from accounts, as in the service
    int nextImageId = 1;
    int nextMediaId = 1;

    StandinAccount &addAccount(const QString &phone, const QString &password, const QString &role,
                               bool verified = true);
    StandinAccount *accountByPhone(const QString &phone);
    StandinAccount *accountById(int id);

    // Opens a session for the account: a session id, a CSRF token and an access/refresh token pair.
    StandinCredentials openSession(int accountId);
    // Ends the sessions that the request names (its sessionid cookies and bearer token).
    void closeSessions(const StandinRequest &request);

    // The account of a request: its sessionid cookie, else its bearer token. When there is none, gives
    // the 401 reply to send instead and leaves `account` untouched.
    std::optional<ScriptedReply> requireAccount(const StandinRequest &request, StandinAccount **account);

    // The CSRF token of the session a request names (its sessionid cookie, else its bearer token).
    std::optional<QByteArray> csrfTokenOf(const StandinRequest &request) const;
    // Null when the request carries its session's CSRF token both as X-CSRFToken and as the form
    // field csrfmiddlewaretoken; else the service's 403 "CSRF Failed" reply.
    std::optional<ScriptedReply> requireCsrf(const StandinRequest &request) const;

    // Stores an uploaded file and gives the path it is served under.
    QString storeMedia(const QString &folder, const QString &fileName, const QByteArray &contentType,
                       const QByteArray &bytes);

    // The Set-Cookie lines that sign a client in with these credentials.
    static QList<QByteArray> sessionCookies(const StandinCredentials &credentials);

    static QByteArray randomToken(int length);

    // The data of one area, in a struct of the area's own (default-constructed on first use).
    template <typename Area> Area &area() {
        std::shared_ptr<void> &slot = m_areas[std::type_index(typeid(Area))];
        if (!slot)
            slot = std::make_shared<Area>();
        return *static_cast<Area *>(slot.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_areas;
};

// The object of a list whose "id" is `id`, or nullptr.
const Json *findById(const Json &list, qint64 id);
// Reads a whole number from a form or query text ("12"); nullopt for anything else.
std::optional<qint64> parseWholeNumber(const QString &text);
