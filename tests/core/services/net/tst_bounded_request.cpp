/*
 * Runs BoundedRequest against a local TCP host that answers one GET with an HTTP/1.1 head and then
 * drips the body in timed pieces. fetchInto starts the request and stores its BoundedReply in an
 * optional, which the test reads once QCoro::waitFor returns. Each data row sets the piece size
 * and count. The test then checks that the request asked for an unencoded body, which outcome
 * flags the reply carries, how many bytes arrived and how long the whole fetch took.
 */
#include "core/services/net/bounded_request.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <optional>

namespace {
// QCoro::waitFor on a Task<> hands back nothing, so the reply travels out through the caller's
// optional. QVERIFY(fetched) later confirms the coroutine reached its end.
QCoro::Task<> fetchInto(const BoundedRequest &request, QNetworkAccessManager &network,
                        std::optional<BoundedReply> &reply) {
    auto sending = request.get(network);
    reply.emplace(co_await std::move(sending));
}
} // namespace

// The whole-reply deadline: a reply that keeps moving at a working pace ends whole however long it takes,
// one that trickles is stopped once its time is up, as a network failure.
class TestBoundedRequest : public QObject {
    Q_OBJECT

private slots:
    void theDeadlineFollowsWhatMoves_data() {
        QTest::addColumn<int>("pieceBytes"); // the host sends a piece of this size
        QTest::addColumn<int>("pieces");     // this many times, one every 0.2 s
        QTest::addColumn<bool>("whole");
        // 2 s in all, past four time-outs of 0.3 s, at 320 KiB/s.
        QTest::newRow("a large body at a working pace") << 64 * 1024 << 10 << true;
        // 20 s in all, a byte at a time.
        QTest::newRow("a byte every 0.2 s") << 1 << 100 << false;
    }
    void theDeadlineFollowsWhatMoves() {
        QFETCH(int, pieceBytes);
        QFETCH(int, pieces);
        QFETCH(bool, whole);
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost, 0));
        QByteArray asked;
        connect(&host, &QTcpServer::newConnection, &host, [&host, &asked, pieceBytes, pieces] {
            QTcpSocket *socket = host.nextPendingConnection();
            connect(socket, &QIODevice::readyRead, socket, [socket, &asked, pieceBytes, pieces] {
                // peek leaves the bytes buffered, so each readyRead sees the request so far. The
                // host answers only once the head's closing blank line is there.
                if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n"))
                    return;
                asked = socket->readAll();
                // The announced length is the whole body, e.g. 65536 × 10 = 655360 bytes in the
                // first row. The cast to qint64 keeps the product out of int arithmetic.
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    QByteArray::number(qint64(pieceBytes) * pieces) + "\r\n\r\n");
                // Parented to the socket, the timer goes away with the connection.
                auto *drip = new QTimer(socket);
                // left counts down from pieces, and the last write stops the timer. With 100
                // one-byte pieces every 200 ms, the body would need 20 s.
                connect(drip, &QTimer::timeout, socket, [socket, drip, pieceBytes, left = pieces]() mutable {
                    socket->write(QByteArray(pieceBytes, 'x'));
                    if (--left == 0)
                        drip->stop();
                });
                drip->start(200);
            });
        });
        QNetworkAccessManager network;
        BoundedRequest request(QUrl("http://127.0.0.1:" + QString::number(host.serverPort()) + "/file"),
                               1024 * 1024);
        // A time-out of 300 ms. The whole-reply deadline is measured in multiples of it, through
        // BoundedRequest::kDeadlineTimeouts.
        request.timeout(300);
        QElapsedTimer clock;
        clock.start();
        std::optional<BoundedReply> fetched;
        QCoro::waitFor(fetchInto(request, network, fetched));
        const qint64 elapsed = clock.elapsed();
        QVERIFY(fetched);
        const BoundedReply &reply = *fetched;

        // An identity encoding keeps the bytes received equal to the announced Content-Length.
        QVERIFY(asked.contains("\r\nAccept-Encoding: identity\r\n"));
        QCOMPARE(reply.succeeded(), whole);
        QCOMPARE(reply.lengthWhole(), whole);
        QCOMPARE(reply.deadlinePassed(), !whole);
        QCOMPARE(reply.networkFailed(), !whole);
        if (whole) {
            QCOMPARE(reply.received(), qint64(pieceBytes) * pieces);
            // The fast reply outlasts kDeadlineTimeouts time-outs and still ends whole, so the
            // deadline did not cut a body that kept moving.
            QVERIFY2(elapsed > BoundedRequest::kDeadlineTimeouts * 300, qPrintable(QString::number(elapsed)));
        } else {
            QVERIFY2(reply.networkFailure().startsWith(QLatin1String("no whole reply within ")),
                     qPrintable(reply.networkFailure()));
            // 8 s is far below the 20 s the trickle would need, so the stop came from the deadline
            // and not from the end of the body.
            QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
        }
    }
};

QTEST_GUILESS_MAIN(TestBoundedRequest)
#include "tst_bounded_request.moc"
