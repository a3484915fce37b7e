#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QImage;

// A reply of the stand-in: scripted by a test, or made by a built-in route.
struct ScriptedReply {
    static constexpr int kNeverReply = -1;

    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QByteArray> setCookies;                 // one Set-Cookie header line each, in order
    QList<QPair<QByteArray, QByteArray>> headers; // further headers (name, value), in order
    int delayMs = 0;   // reply this much later; kNeverReply keeps the request open for good
    bool once = false; // a scripted reply used for one request, then dropped
    // How a streamed body is delimited: by its Content-Length, in chunks of the chunked transfer coding
    // (no length), or by closing the connection after it (no length either).
    enum class Framing { length, chunked, close };
    // A long body made as it is sent: `body`, then zero bytes up to this size, written as fast as the
    // client reads (-1: `body` is the whole reply).
    qint64 streamedSize = -1;
    Framing framing = Framing::length;
    // A body sent slowly or cut off, under the Content-Length of the whole `body`: one byte every this
    // many milliseconds after the headers (0: all at once), and the connection closed after `cutAt`
    // bytes of it (-1: the whole body goes).
    int trickleMs = 0;
    qint64 cutAt = -1;

    // A JSON reply (the body written compactly, in the object's own key order).
    static ScriptedReply json(const Json &body, int status = 200);
    // A reply with any content type (HTML pages, plain text, media).
    static ScriptedReply raw(const QByteArray &body, const QByteArray &contentType, int status = 200);
    // {"detail": text}, the usual error body of the service.
    static ScriptedReply detail(const QString &text, int status);
    // A field-error reply: {"field": ["text"], ...} with status 400.
    static ScriptedReply fieldErrors(const Json &errors);
    static ScriptedReply notFound();
    // A reply of `size` bytes that begins with `head` (a picture's signature, say) and goes on with zeros,
    // never held whole in memory; with its Content-Length or without.
    static ScriptedReply streamed(const QByteArray &head, qint64 size, const QByteArray &contentType,
                                  Framing framing = Framing::length);
    static ScriptedReply
    unauthorized(const QString &text = QStringLiteral("Authentication credentials were not provided."));

    ScriptedReply &withCookie(const QByteArray &setCookieLine);
    ScriptedReply &withHeader(const QByteArray &name, const QByteArray &value);
    ScriptedReply &delayed(int ms);
    ScriptedReply &trickled(int msPerByte);
    ScriptedReply &cutOffAfter(qint64 bytes);
    ScriptedReply &onlyOnce();
};

// The encoding of a picture in `format` ("PNG", "JPEG", …), as a media host serves it.
QByteArray imageBytes(const QImage &image, const char *format);
// The PNG encoding of a picture (demo photos, media replies).
QByteArray pngBytes(const QImage &image);
// A drawn demo picture, made by `draw` once per run and kept under `key` (which names everything the
// drawing depends on): the demo is seeded afresh for every test, and drawing and compressing its
// pictures took most of a seed's time.
QByteArray drawnOnce(const QString &key, const std::function<QByteArray()> &draw);

// The gzip form of the bytes, as a host sends a body of "Content-Encoding: gzip".
QByteArray gzipBytes(const QByteArray &data);
// Encodes a JSON value as UTF-8 text.
QByteArray jsonBytes(const Json &value);
// Converts between Qt text and the JSON library's UTF-8 strings.
std::string toStd(const QString &text);
QString fromStd(const std::string &text);
