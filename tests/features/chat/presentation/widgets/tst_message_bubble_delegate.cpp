#include "core/services/image_loader.h"
#include "features/chat/data/models/message.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "features/chat/presentation/widgets/message_list_model.h"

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
};

QTEST_MAIN(TestMessageBubbleDelegate)
#include "tst_message_bubble_delegate.moc"
