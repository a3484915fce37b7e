#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// One part of a multipart/form-data body, as the client wrote it.
struct StandinPart {
    QString name;
    QString filename; // empty for a text field
    QByteArray contentType;
    QByteArray body;

    bool isFile() const { return !filename.isEmpty(); }
    QString text() const { return QString::fromUtf8(body); }
};

// One request as the stand-in received it.
struct StandinRequest {
    QByteArray method;                            // "GET", "POST", ...
    QString path;                                 // without the query
    QString query;                                // the raw text after '?', empty when there is none
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased, in the order received
    QByteArray body;
    QList<StandinPart> parts; // multipart/form-data bodies only, in order

    // First value of a header (name in any case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerValues(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;

    // Value of a cookie from the Cookie header(s); the first one when it is sent twice.
    std::optional<QByteArray> cookie(const QByteArray &name) const;
    // Every value sent for a cookie name, in order.
    QList<QByteArray> cookieValues(const QByteArray &name) const;

    // The token of an "Authorization: Bearer <token>" header.
    std::optional<QByteArray> bearerToken() const;

    // One decoded query item (form-decoded); empty when absent.
    std::optional<QString> queryItem(const QString &key) const;

    // The body decoded as JSON; a discarded value when it is not JSON.
    Json json() const;

    // Multipart helpers: every part of a name, and the text of the first text part of a name.
    QList<StandinPart> partsNamed(const QString &name) const;
    std::optional<QString> field(const QString &name) const;
};

// Splits a multipart/form-data body. `contentType` is the request's Content-Type header, from which the
// boundary is taken (quoted or not). Returns no parts for anything that is not multipart/form-data.
QList<StandinPart> parseMultipartBody(const QByteArray &contentType, const QByteArray &body);

// Reads one header parameter (`name="value"`, `name=value` or RFC 5987 `name*=UTF-8''...`) from a header
// value such as a Content-Disposition; file names have the %22, %0D and %0A escapes undone.
std::optional<QString> headerParameter(const QByteArray &headerValue, const QByteArray &name);
