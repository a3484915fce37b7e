#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <utility>

class QNetworkReply;

// Holds one download to a size limit, in memory as well as on disk.
//
// The reply's bytes are taken as they arrive, through a read buffer of kReadBufferBytes. Over HTTP/1.1
// the network side waits while that buffer is full, so it never runs more than that ahead of what has
// been checked. Qt's HTTP/2 handler ignores the buffer and lets the sender run far ahead (it opens a
// window of about 205 MiB and reopens it as data arrives, read or not), so every bounded request is made
// by BoundedRequest, which asks for HTTP/1.1 and sets this watch up; no road sets it up on its own. The
// bytes go to a sink (a file, say) or are kept for `takeBody()`. The moment the announced length or the
// bytes received would pass the limit, the reply is aborted inside the signal that showed it: it finishes
// there, as a canceled reply, nothing more is read, and what was kept is let go. `waitForEnd()` resumes its
// caller from the event loop after such an abort, never inside the reply's own call, so the caller may let go
// of anything, the reply's manager included.
class ReplySizeLimit {
public:
    // The most a reply holds before it is read.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;
    // Takes one piece of the body; false when it could not keep it (the caller fails the download).
    using Sink = std::function<bool(const QByteArray &piece)>;

    // Call at once after the request is sent. Without a sink, the body is kept in memory.
    static std::shared_ptr<ReplySizeLimit> watch(QNetworkReply *reply, qint64 limit, Sink sink = {});

    ReplySizeLimit(QNetworkReply *reply, qint64 limit, Sink sink);
    ReplySizeLimit(const ReplySizeLimit &) = delete;
    ReplySizeLimit &operator=(const ReplySizeLimit &) = delete;

    qint64 limit() const { return m_limit; }
    // Whether the reply passed the limit (and was aborted for it).
    bool tooLarge() const { return m_tooLarge; }
    // Whether the sink refused a piece.
    bool sinkFailed() const { return m_sinkFailed; }
    // Bytes taken from the reply: never more than the limit.
    qint64 received() const { return m_received; }
    // Waits for the reply's end, then takes what it still holds and lets go of the reply and the sink.
    QCoro::Task<> waitForEnd();
    // The body kept without a sink.
    QByteArray takeBody() { return std::exchange(m_body, QByteArray()); }

private:
    void connectTo(const std::shared_ptr<ReplySizeLimit> &self);
    void take();
    void check(qint64 size);
    void stop();
    void finish();

    QPointer<QNetworkReply> m_reply;
    qint64 m_limit;
    Sink m_sink;
    QByteArray m_body;
    QByteArray m_piece; // the buffer each piece is read into, for the sink
    QList<QMetaObject::Connection> m_connections;
    qint64 m_received = 0;
    bool m_done = false;
    bool m_tooLarge = false;
    bool m_sinkFailed = false;
};
