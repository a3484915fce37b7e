/*
 * Checks what the chat page keeps for itself: a text typed while the conversation had no socket,
 * the picture shown for an upload still in flight, and upload progress. Each test opens the page
 * with openChat, turns off customerAnswers in the server's chat state, and chooses a conversation,
 * whose history and socket must both arrive. It then acts through the widgets or the ChatProvider
 * and reads back model rows, frames the server received and notices. cleanup calls stop after
 * every test, which clears the FilePicker instance and stops the app, so a FakeFilePicker
 * installed by one test never answers the next one.
 */
#include "chat_page_fixture.h"
#include "core/services/file_picker.h"
#include "core/services/image_loader.h"
#include "core/widgets/media/picture_need.h"
#include "features/chat/presentation/widgets/message_bubble_delegate.h"
#include "fakes/fake_file_picker.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "i18n/translations.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <sys/stat.h>

// The page's own drafts: what was not sent, an upload's picture and its progress.
class TestChatPageDrafts : public QObject, public ChatPageFixture {
    Q_OBJECT

private slots:
    // stop resets FilePicker::setInstance before stopping the app, so the fake picker does not
    // outlive its test.
    void cleanup() { stop(); }

    void whatWasNotSentIsStillThereAfterReopening() {
        ChatScreen *page = openChat();
        QVERIFY(page);
        // With customer answers off, no reply can arrive and push the typed text away from row 0,
        // which the checks below read.
        standin().customerAnswers = false;
        QVERIFY(choose(page, "21"));
        // The server closes the conversation's sockets and the test waits until none remain, so
        // the next send finds no connection and its row can only stay notSent.
        app.server->closeChatSockets("21");
        QTRY_VERIFY(app.server->chatSockets("21").isEmpty());
        // A short pause lets the page's event loop handle the close before anything is typed.
        QTest::qWait(50);
        QTest::keyClicks(page->input()->field(), "Salom");
        QTest::keyClick(page->input()->field(), Qt::Key_Return);
        MessageListModel *model = page->messageList()->model();
        // Row 0 is the newest message, here the text that could not go out.
        QTRY_VERIFY(model->message(0).notSent);
        // Opening it again is the way to reconnect: the fresh history, then the text, still marked.
        QVERIFY(choose(page, "21"));
        // Three rows: the unsent text on top of the history that was fetched again.
        QTRY_COMPARE(model->messageCount(), 3);
        QCOMPARE(model->message(0).text, QStringLiteral("Salom"));
        QVERIFY(model->message(0).notSent);
        QCOMPARE(model->message(1).text, chat().messages().at(1).content.value_or(QString()));
        // The menu is opened directly on row 0, so the copy action is checked on a message that
        // never reached the service.
        page->showContextMenu(0, page->mapToGlobal(QPoint(400, 300)));
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = app.window->findChild<QMenu *>("chatMessageMenu")) && menu->isVisible());
        menu->findChild<QAction *>("chatMenuCopy")->trigger();
        menu->close();
        QTRY_COMPARE(app.noticeText(), t().chat.copied);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Salom"));
        app.closeNotice();
        grabTo(app.window.get(), "chat_page_not_sent_after_reopening");
    }

    // OTHER is replaced by the absolute path of other.png inside the test; the last row picks a
    // clip while meta names a picture.
    void anUploadShowsOnlyThePickedFile_data() {
        QTest::addColumn<QString>("meta"); // the upload reply's "meta" as JSON; empty: the reply has none
        QTest::addColumn<bool>("pickedPicture");
        QTest::addColumn<bool>("otherIsPipe"); // OTHER: a pipe nobody writes to, else a red picture
        QTest::newRow("no meta") << "" << true << false;
        QTest::newRow("meta without local_path") << R"({"name": "photo.png", "size": 2048})" << true << false;
        QTest::newRow("local_path of another picture")
            << R"({"local_path": "OTHER", "size": 1})" << true << false;
        QTest::newRow("local_path of a pipe") << R"({"local_path": "OTHER"})" << true << true;
        QTest::newRow("a video, local_path of a picture") << R"({"local_path": "OTHER"})" << false << false;
    }
    void anUploadShowsOnlyThePickedFile() {
        QFETCH(QString, meta);
        QFETCH(bool, pickedPicture);
        QFETCH(bool, otherIsPipe);
        // The picked photo is green; the other file of this machine, which the reply names, is a red
        // picture or a pipe that would block whoever opens it.
        QTemporaryDir dir;
        if (otherIsPipe) {
            // A return of 0 means the FIFO now exists at other.png, with 0600 limiting it to the
            // owner.
            QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("other.png")).constData(), 0600), 0);
        } else {
            QImage other(400, 300, QImage::Format_RGB32);
            other.fill(Qt::red);
            QVERIFY(other.save(dir.filePath("other.png")));
        }
        // The path starts as a clip, which is written as plain bytes below, and becomes a green
        // PNG for rows that pick a picture.
        QString picked = dir.filePath("clip.mp4");
        if (pickedPicture) {
            picked = dir.filePath("photo.png");
            QImage photo(400, 300, QImage::Format_RGB32);
            photo.fill(Qt::green);
            QVERIFY(photo.save(picked));
        } else {
            QFile clip(picked);
            QVERIFY(clip.open(QIODevice::WriteOnly) && clip.write("not a picture") > 0);
        }
        FakeFilePicker *picker = FakeFilePicker::install();
        // Each inner list answers one open call, so the attach click below receives exactly this
        // path.
        picker->openAnswers = {{picked}};
        ChatScreen *page = openChat();
        QVERIFY(page);
        standin().customerAnswers = false;
        // With echo off the server does not echo the send itself, so the row stays at sending
        // until the test pushes its own echo further down.
        standin().echo = false;
        QVERIFY(choose(page, "21"));
        Json reply = Json::object();
        reply["file_url"] = "/media/chat/other.png";
        if (!meta.isEmpty())
            reply["meta"] = Json::parse(meta.replace("OTHER", dir.filePath("other.png")).toStdString());
        // The scripted answer makes the upload reply point at other.png and carry this row's meta.
        app.server->script("POST", "/api/chat/upload/", ScriptedReply::json(reply));

        QTest::mouseClick(page->input()->findChild<QToolButton *>("chatAttach"), Qt::LeftButton);
        QTRY_COMPARE(app.noticeText(), t().chat.fileUploaded);
        QTRY_COMPARE(framesOf("21", "send_message").size(), 1);
        MessageList *list = page->messageList();
        const MessageRow row = list->model()->message(0);
        // While sending, both localPath and mediaUrl point at the picked file and not at the
        // reply's file_url or meta.
        QCOMPARE(row.status, QStringLiteral("sending"));
        QCOMPARE(row.localPath, picked);
        QCOMPARE(row.mediaUrl, QUrl::fromLocalFile(picked));
        // A null snapshot gives an invalid QColor, whose red() is 0, so the red check below also
        // passes when nothing has been drawn.
        const auto colourAt = [&](const QPoint &at) {
            const QImage shot = list->mediaSnapshot(row.id).toImage();
            return shot.isNull() ? QColor() : shot.pixelColor(at);
        };
        // A picture must turn up green; for the clip there is nothing to wait for, so a fixed wait
        // gives the read time to finish.
        if (pickedPicture)
            QTRY_VERIFY(colourAt(QPoint(40, 40)).green() > 100);
        else
            QTest::qWait(300); // the picked file is read and found no picture
        // None of the sampled points may be red, so other.png never reached the bubble, whatever
        // meta named.
        for (const QPoint &at : {QPoint(40, 40), QPoint(240, 160), QPoint(140, 30)})
            QVERIFY2(colourAt(at).red() < 60, qPrintable(colourAt(at).name()));
        grabTo(app.window.get(), QStringLiteral("chat_upload_picked_") + QTest::currentDataTag());

        // The service's echo, whatever its file_meta names, is shown from the service.
        Json echo = standin().addMessage(*standin().find("21"), sellerId(), QString(),
                                         pickedPicture ? "image" : "video", reply["file_url"],
                                         reply.value("meta", Json(nullptr)));
        app.server->sendToChat("21", standinChatFrame("new_message", echo));
        // The echo turns the row to sent, and the row then takes its media from the server's host
        // with no local path left.
        QTRY_COMPARE(list->model()->message(0).status, QStringLiteral("sent"));
        QVERIFY(list->model()->message(0).localPath.isEmpty());
        QCOMPARE(list->model()->message(0).mediaUrl.host(), app.server->baseUrl().host());
    }

    void uploadProgressRepaintsTheUploadingBubbleAlone() {
        QTemporaryDir dir;
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QVERIFY(photo.save(dir.filePath("photo.png")));
        FakeFilePicker *picker = FakeFilePicker::install();
        picker->openAnswers = {{dir.filePath("photo.png")}};
        ChatScreen *page = openChat();
        QVERIFY(page);
        standin().customerAnswers = false;
        // A slow upload held for 5000 ms keeps the row at sending while progress is reported by
        // hand below.
        standin().uploadMode = StandinChatState::UploadMode::slow;
        standin().slowUploadMs = 5000;
        QVERIFY(choose(page, "12"));
        page->pickMedia();
        MessageListModel *model = page->messageList()->model();
        QTRY_VERIFY(model->message(0).isMedia() && model->message(0).status == QLatin1String("sending"));
        const QString id = model->message(0).id;
        QTRY_COMPARE(chat().uploadProgress(id).value_or(0), 1.0); // the body is out; the answer is held

        // The spies start after the automatic progress has reached 1.0, so they count only the
        // reports made next.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        QSignalSpy notified(&chat(), &ChangeNotifier::changed);
        // 50 of 200 bytes gives 50 / 200 = 0.25. The report must change one row through
        // dataChanged, with no model reset and no changed signal from the provider.
        chat().reportUploadProgress(id, 50, 200);
        QCOMPARE(model->progressOf(id).value_or(-1), 0.25);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(notified.size(), 0);
        QCOMPARE(changes.size(), 1);
        // Both ends of the change are the view row of message 0, so only that bubble repaints.
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), model->viewRowOf(0));
        QCOMPARE(changes.first().at(1).value<QModelIndex>().row(), model->viewRowOf(0));
        chat().reportUploadProgress(id, 0, 0); // no total: nothing to tell
        QCOMPARE(changes.size(), 1);
        // The box is built the same way the bubble asks for its picture (the delegate's media
        // size, the page's ratio, cover fit), so the lookup hits the bubble's cache entry.
        const PictureBox bubble = PictureNeed::boxFor(
            QSizeF(MessageBubbleDelegate::kMediaWidth, MessageBubbleDelegate::kMediaHeight),
            PictureNeed::ratioOf(page), PictureBox::Fit::cover);
        // The loader's cache holds the picked local file at that box, so the bubble drew from the
        // file on disk.
        QTRY_VERIFY(
            !ImageLoader::instance().cached(QUrl::fromLocalFile(dir.filePath("photo.png")), bubble).isNull());
        grabTo(app.window.get(), "chat_upload_progress_25");
    }
};

// QTEST_MAIN creates the application object and runs every private slot in the order they are
// declared.
QTEST_MAIN(TestChatPageDrafts)
#include "tst_chat_page_drafts.moc"
