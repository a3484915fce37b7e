#include "core/services/image_loader.h"
#include "features/chat/data/models/message.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "features/chat/presentation/widgets/message_bubble_delegate.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "standin/standin_media.h"
#include "standin/standin_reply.h"
#include "standin/standin_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

class TestMessageBubbleDelegate : public QObject {
    Q_OBJECT

private slots:
    // A chat page that closes while a customer's photo is still on its way lets the download go: the
    // loader aborts the request nobody waits for any more, and nothing of it is kept.
    void aClosedListLetsItsPictureDownloadsGo() {
        QTcpServer silent; // takes the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held << socket;
        });
        const QUrl base(QStringLiteral("http://127.0.0.1:") + QString::number(silent.serverPort()));
        Message photo;
        photo.id = QStringLiteral("on-its-way");
        photo.createdAt = QDateTime::currentDateTime().toString(Qt::ISODate);
        MessageRow row = rowFromMessage(photo, base);
        row.kind = QStringLiteral("image");
        row.mediaUrl = base.resolved(QUrl(QStringLiteral("/media/chat/on-its-way.jpg")));

        ImageLoader &loader = ImageLoader::instance();
        const int abortedBefore = loader.abortCount();
        auto window = std::make_unique<QWidget>();
        window->resize(900, 640);
        auto *list = new MessageList(window.get());
        list->resize(900, 640);
        window->show();
        list->setMessages({row}, false);
        QTRY_VERIFY(!held.isEmpty());
        QCOMPARE(loader.abortCount(), abortedBefore);

        window.reset();
        QTRY_COMPARE(loader.abortCount(), abortedBefore + 1);
        QVERIFY(loader.cached(row.mediaUrl, {}).isNull());
    }

    // A customer's long screenshot, 720 x 40,000: its bubble shows it (the part its box covers), and
    // however often the list paints, the picture is asked of the loader once.
    void aLongScreenshotShowsAndIsAskedForOnce() {
        StandinServer server;
        QVERIFY(server.listen());
        const QColor shade(0xd8, 0x1b, 0x60);
        QImage shot(720, 40000, QImage::Format_RGB32);
        shot.fill(shade);
        const QString path = QStringLiteral("/media/chat/long_screenshot.png");
        server.state().media.insert(path, StandinMedia{"image/png", pngBytes(shot)});
        shot = QImage();
        Message photo;
        photo.id = QStringLiteral("screenshot");
        photo.createdAt = QDateTime::currentDateTime().toString(Qt::ISODate);
        MessageRow row = rowFromMessage(photo, server.baseUrl());
        row.kind = QStringLiteral("image");
        row.mediaUrl = server.baseUrl().resolved(QUrl(path));

        auto window = std::make_unique<QWidget>();
        window->resize(900, 640);
        auto *list = new MessageList(window.get());
        list->resize(900, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        list->setMessages({row}, false);
        auto shadePixels = [&] {
            const QImage seen = list->view()->viewport()->grab().toImage();
            int count = 0;
            for (int y = 0; y < seen.height(); y += 2) {
                for (int x = 0; x < seen.width(); x += 2)
                    count += QColor(seen.pixel(x, y)) == shade;
            }
            return count;
        };
        // Most of the bubble's 280 x 200 box, counted every other pixel.
        QTRY_VERIFY_WITH_TIMEOUT(shadePixels() > 280 * 200 / 4 / 2, 30000);
        for (int i = 0; i < 20; ++i) { // a list that repaints, as it does while the shimmer runs
            list->view()->viewport()->repaint();
            QTest::qWait(20);
        }
        QCOMPARE(list->delegate()->mediaAskCount(row.mediaUrl), 1);
        QCOMPARE(server.state().area<StandinMediaState>().hitsOf(path), 1);
    }
};

QTEST_MAIN(TestMessageBubbleDelegate)
#include "tst_message_bubble_delegate.moc"
