#include "core/services/net/reply_size_limit.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QNetworkReply>
#include <QNetworkRequest>

std::shared_ptr<ReplySizeLimit> ReplySizeLimit::watch(QNetworkReply *reply, qint64 limit, Sink sink) {
    auto self = std::make_shared<ReplySizeLimit>(reply, limit, std::move(sink));
    self->connectTo(self);
    return self;
}

ReplySizeLimit::ReplySizeLimit(QNetworkReply *reply, qint64 limit, Sink sink)
    : m_reply(reply)
    , m_limit(limit)
    , m_sink(std::move(sink)) {}

void ReplySizeLimit::connectTo(const std::shared_ptr<ReplySizeLimit> &self) {
    QNetworkReply *reply = m_reply;
    // Set before the request starts (it starts on the next turn of the event loop).
    reply->setReadBufferSize(kReadBufferBytes);
    // The handlers share the watcher: the reply's end may resume a caller that lets go of its own.
    m_connections.append(QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [self] {
        if (self->m_done || !self->m_reply)
            return;
        const QVariant length = self->m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return;
        const qint64 announced = length.toLongLong();
        if (announced > self->m_limit) {
            self->stop();
            return;
        }
        if (!self->m_sink && announced > 0)
            self->m_body.reserve(announced);
    }));
    m_connections.append(QObject::connect(reply, &QIODevice::readyRead, reply, [self] { self->take(); }));
    m_connections.append(QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                                          [self](qint64 received, qint64) { self->check(received); }));
}

void ReplySizeLimit::take() {
    if (m_done || !m_reply)
        return;
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return;
    if (m_received + available > m_limit) {
        stop();
        return;
    }
    // Read in place: a fresh block for every piece would be mapped and unmapped each time.
    if (!m_sink) {
        const qsizetype kept = m_body.size();
        m_body.resize(kept + available);
        const qint64 read = m_reply->read(m_body.data() + kept, available);
        m_body.resize(kept + qMax<qint64>(0, read));
        m_received += qMax<qint64>(0, read);
        return;
    }
    if (m_piece.size() < available)
        m_piece.resize(available);
    const qint64 read = m_reply->read(m_piece.data(), available);
    if (read <= 0)
        return;
    m_received += read;
    if (!m_sink(QByteArray::fromRawData(m_piece.constData(), read)))
        m_sinkFailed = true;
}

void ReplySizeLimit::check(qint64 size) {
    if (!m_done && size > m_limit)
        stop();
}

void ReplySizeLimit::stop() {
    m_done = true;
    m_tooLarge = true;
    m_body = QByteArray();
    // Last: the abort finishes the reply here and may resume its caller, which may let go of this watcher.
    if (m_reply)
        m_reply->abort();
}

QCoro::Task<> ReplySizeLimit::waitForEnd() {
    if (m_reply && !m_reply->isFinished()) {
        // Resumed within the reply's finished() signal, so also when the reply's manager goes right after.
        QNetworkReply *reply = m_reply;
        co_await reply;
    }
    // Stopped here, the reply ended inside its own signal, deep in its own call: carry on from the loop.
    if (m_tooLarge)
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    finish();
}

void ReplySizeLimit::finish() {
    take();
    m_done = true;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_sink = {};
    m_piece = QByteArray();
    m_reply = nullptr;
}
