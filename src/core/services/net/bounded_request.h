#pragma once

#include "core/services/net/reply_size_limit.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class ReplyDeadline;

// A bounded request once its reply has ended: the reply (let go with this object), what the size watch
// saw, and the body when no sink took it. Move-only.
class BoundedReply {
public:
    BoundedReply(BoundedReply &&) noexcept = default;
    BoundedReply &operator=(BoundedReply &&) noexcept = default;
    ~BoundedReply();

    QNetworkReply *reply() const { return m_reply.get(); }
    // The HTTP status, or 0 when no status arrived.
    int status() const;
    bool hasStatus() const;
    // The reply passed its cap and was stopped for it; nothing of it is kept.
    bool tooLarge() const { return m_watch->tooLarge(); }
    // The sink refused a piece.
    bool sinkFailed() const { return m_watch->sinkFailed(); }
    // Bytes of the body taken: never more than the cap.
    qint64 received() const { return m_watch->received(); }
    // No whole reply arrived: no status at all, or the connection dropped, stalled past the time-out,
    // ran past the whole-reply deadline or was let go while the body came, or closed before the announced
    // length (a body cut off is no answer of the host's). Never true for a reply stopped at its cap.
    bool networkFailed() const;
    // The reply had not ended by its whole-reply deadline and was stopped for it.
    bool deadlinePassed() const;
    // A whole reply, not cut off, with a status from 200 to 299.
    bool succeeded() const;
    // The body is known to be whole: exactly the length announced came, or it came in chunks whose last
    // one arrived. A body that only the connection's close ends cannot tell a cut from its end.
    bool lengthWhole() const;
    // The network client's own description of the failure; a time-out or the deadline names how long it
    // waited.
    QString networkFailure() const;
    // The cap in the words of the failure texts, such as "4 MiB".
    QString capText() const;
    qint64 cap() const { return m_watch->limit(); }
    // The body kept without a sink.
    QByteArray takeBody() { return m_watch->takeBody(); }

private:
    friend class BoundedRequest;
    struct Deleter {
        void operator()(QNetworkReply *reply) const;
    };
    BoundedReply(QNetworkReply *reply, std::shared_ptr<ReplySizeLimit> watch,
                 std::shared_ptr<ReplyDeadline> deadline, int timeoutMs);

    std::unique_ptr<QNetworkReply, Deleter> m_reply;
    std::shared_ptr<ReplySizeLimit> m_watch;
    std::shared_ptr<ReplyDeadline> m_deadline;
    int m_timeoutMs = 0;
};

// Builds and sends every request whose reply is held to a size: the service's JSON, pictures, cached
// media, tiles and translations. Whatever a road adds, its request goes out over HTTP/1.1 (Qt's HTTP/2
// handler ignores the read buffer that holds the sender back), asking for the body as it is (identity
// encoding: Qt drops the length of a body it unpacks, and then takes a cut one for whole), with a
// transfer time-out and a whole-reply deadline, cookies left to the road (the manager neither adds nor
// stores any), redirects on the same origin unless the road says otherwise, and the size watch on its
// reply from the first byte; the task ends when the reply has.
//
// The transfer time-out fires only when nothing moves for its length: Qt restarts it at every byte, so a
// host that sends one byte now and then would hold the reply for good. The deadline bounds the whole
// reply: it must end within kDeadlineTimeouts transfer time-outs of being sent, and beyond that every
// byte moved (sent or received) buys the time it takes at kMinimumRate, so a large upload or video on a
// slow but working link still ends while a trickle does not. A reply past its deadline is stopped and
// ends as a network failure.
//
//     BoundedRequest request(url, cap);
//     request.timeout(ms).header("Accept", "application/json");
//     auto sending = request.get(network);  // named first: see the note on co_await temporaries
//     BoundedReply reply = co_await std::move(sending);
//
// The request starts when get/post/deleteResource is called; the builder may go at once.
class BoundedRequest {
public:
    using Sink = ReplySizeLimit::Sink;
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // The whole-reply deadline (above): this many transfer time-outs, then the time of the bytes moved
    // at the minimum rate, in bytes per second.
    static constexpr int kDeadlineTimeouts = 4;
    static constexpr qint64 kMinimumRate = 8 * 1024;

    // A request for `url` that takes at most `cap` bytes of reply body.
    BoundedRequest(const QUrl &url, qint64 cap);

    // The transfer time-out: the reply fails when nothing moves for this long (30 s unless set); the
    // whole-reply deadline follows from it.
    BoundedRequest &timeout(int ms);
    BoundedRequest &header(const QByteArray &name, const QByteArray &value);
    BoundedRequest &userAgent(const QByteArray &agent);
    // Leaves redirects to the manager's own policy instead of the same origin only.
    BoundedRequest &managerRedirects();
    // Hands the body to `sink` piece by piece instead of keeping it.
    BoundedRequest &sink(Sink sink);
    // Bytes of the request body sent so far; called only while there is a body to send.
    BoundedRequest &onUploadProgress(Progress progress);
    // Bytes of the reply received so far (`total` -1 while unknown).
    BoundedRequest &onDownloadProgress(Progress progress);

    // The request as it goes out (tests and log lines).
    const QNetworkRequest &request() const { return m_request; }

    QCoro::Task<BoundedReply> get(QNetworkAccessManager &network) const;
    QCoro::Task<BoundedReply> deleteResource(QNetworkAccessManager &network) const;
    QCoro::Task<BoundedReply> post(QNetworkAccessManager &network, const QByteArray &body) const;
    // The form goes with the reply.
    QCoro::Task<BoundedReply> post(QNetworkAccessManager &network,
                                   std::unique_ptr<QHttpMultiPart> form) const;

    // Aborts the running replies of `network` for `url` (a download nobody waits for any more): what
    // they brought is dropped and each ends as cancelled.
    static void abortRunning(QNetworkAccessManager &network, const QUrl &url);

private:
    // Watches the reply just sent and gives the task that waits for its end.
    QCoro::Task<BoundedReply> watch(QNetworkReply *reply) const;
    static QCoro::Task<BoundedReply> waitForEnd(BoundedReply reply);

    QNetworkRequest m_request;
    qint64 m_cap;
    int m_timeoutMs;
    Sink m_sink;
    Progress m_uploadProgress;
    Progress m_downloadProgress;
};
