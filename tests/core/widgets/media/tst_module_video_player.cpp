/*
 * Checks the loadable video module behind ModuleVideoPlayer. Files that are missing, relative, not
 * a library, without the factory, or writable by group or others must each yield a Module with no
 * `create` and an error that names the reason. Such a Module is then installed through
 * VideoPlayer::setFactory, and the full-screen viewer must show the unavailable-player error with
 * a retry button. The module found beside the program must load, report a broken file as not
 * ready, and play the demo clip served by the StandinServer that `init` starts for each test.
 */
#include "core/utils/app_clock.h"
#include "core/widgets/full_screen_media_viewer.h"
#include "core/widgets/media/module_video_player.h"
#include "i18n/translations.h"
#include "standin/standin_media.h"
#include "standin/standin_server.h"

#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestModuleVideoPlayer : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<QWidget> window;
    QTemporaryDir scratch;

    // Joins the server's base address and the path as strings, so `path` must begin with a slash.
    QUrl address(const QString &path) const { return QUrl(server->baseUrl().toString() + path); }
    // Returns an empty path if the file cannot be opened or is written short. Rows built from it
    // then fail at the emptiness check in the test.
    QString written(const QString &name, const QByteArray &content) {
        const QString path = scratch.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }
    // A copy of the application's module that its group or others may write as well.
    QString writableCopy(const QString &name, QFileDevice::Permissions extra) {
        const QString path = scratch.filePath(name);
        // `value(0)` gives an empty name when no module file is listed; the copy then fails and
        // the empty result is returned.
        if (!QFile::copy(ModuleVideoPlayer::moduleFiles().value(0), path))
            return QString();
        // Owner may read, write and execute, group and others read and execute, plus the one extra
        // write bit the row wants. The result of setPermissions is not checked.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther | extra);
        return path;
    }

private slots:
    void initTestCase() {
        AppClock::setScale(0.1);
        // The data function writes into `scratch`, and initTestCase runs before it, so validity is
        // checked here.
        QVERIFY(scratch.isValid());
    }
    void init() {
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        window = std::make_unique<QWidget>();
        window->resize(900, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        server.reset();
        // Restores the default factory so that a failing module installed by one row does not
        // reach later tests.
        VideoPlayer::setFactory(nullptr);
    }

    void aModuleThatDoesNotLoadIsAPlaybackFailure_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        // A path that does not exist and a bare relative name both expect the error to say that no
        // module was found.
        QTest::newRow("missing") << scratch.filePath(QStringLiteral("missing.so"))
                                 << "no video player module";
        // An empty reason is contained in any text, so these rows check only that some error is
        // given.
        QTest::newRow("not a library") << written(QStringLiteral("text.so"), "not a library\n") << "";
        // A library that loads, without the factory function.
        QTest::newRow("no factory") << QLibraryInfo::path(QLibraryInfo::LibrariesPath) +
                                           QStringLiteral("/libQt6Core.so.6")
                                    << "";
        QTest::newRow("a relative path")
            << QStringLiteral("libzarn_video_backend.so") << "no video player module";
        // The real module, but a file that someone else could have replaced.
        QTest::newRow("group may write")
            << writableCopy(QStringLiteral("group.so"), QFile::WriteGroup) << "group or others may write";
        QTest::newRow("others may write")
            << writableCopy(QStringLiteral("other.so"), QFile::WriteOther) << "group or others may write";
    }
    void aModuleThatDoesNotLoadIsAPlaybackFailure() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // Catches a helper that failed to write or copy its file.
        QVERIFY(!file.isEmpty());
        const ModuleVideoPlayer::Module module = ModuleVideoPlayer::load({file});
        QVERIFY(!module.create);
        QVERIFY(!module.error.isEmpty());
        QVERIFY2(module.error.contains(reason), qPrintable(module.error));

        // The Module is captured by value, so each player made by the factory gets the failed
        // module of this row.
        VideoPlayer::setFactory([module](QWidget *parent) -> std::unique_ptr<VideoPlayer> {
            return std::make_unique<ModuleVideoPlayer>(parent, module);
        });
        auto *viewer =
            FullScreenMediaViewer::open(window.get(), address(StandinMediaPaths::demoClip), "video");
        QTRY_VERIFY(viewer->findChild<QWidget *>(QStringLiteral("viewerVideoError"))->isVisible());
        // The viewer's text is the general load error followed directly by the unavailable-player
        // text.
        QCOMPARE(viewer->errorText(), t().core.videoLoadError + t().core.videoPlayerUnavailable);
        QVERIFY(viewer->findChild<QPushButton *>(QStringLiteral("viewerRetry"))->isVisible());
        // After the failure, the viewer holds no player.
        QVERIFY(!viewer->player());
        viewer->closeViewer();
    }

    void theApplicationsModuleLoadsAndPlays() {
        const ModuleVideoPlayer::Module &module = ModuleVideoPlayer::module();
        QVERIFY2(module.create, qPrintable(module.error));
        // Looked for beside the program only: the build put it there, with no group or other write.
        QCOMPARE(ModuleVideoPlayer::moduleFiles(), QStringList{QCoreApplication::applicationDirPath() +
                                                               QStringLiteral("/libzarn_video_backend.so")});
        // The program's own module must not carry group or other write bits, or its own load would
        // be refused like the writable copies above.
        QVERIFY(!(QFile::permissions(ModuleVideoPlayer::moduleFiles().first()) &
                  (QFile::WriteGroup | QFile::WriteOther)));

        // A file that is no video: a failure, with the backend's description.
        {
            // Scoped so that this player and its spies are gone before the viewer opens its own
            // player.
            ModuleVideoPlayer player(window.get(), module);
            QVERIFY(player.view() && player.view()->parent() == window.get());
            QSignalSpy ready(&player, &VideoPlayer::ready);
            QSignalSpy failed(&player, &VideoPlayer::failed);
            player.open(written(QStringLiteral("broken.avi"), QByteArray(4096, 'x')));
            // Waits up to 20 seconds for either outcome, then requires that it was not ready. The
            // failure signal is therefore the expected one.
            QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty() || !ready.isEmpty(), 20000);
            QVERIFY(ready.isEmpty());
        }

        // The demo clip (no sound track) plays in the media viewer.
        auto *viewer =
            FullScreenMediaViewer::open(window.get(), address(StandinMediaPaths::demoClip), "video");
        // Playback may take up to 20 seconds to start, and the duration may become known only
        // later, hence the separate wait.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->player() && viewer->player()->isPlaying(), 20000);
        QVERIFY(viewer->errorText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(viewer->player()->duration() > 0, 20000);
        viewer->closeViewer();
        // Closing is complete only once no viewer remains under the window.
        QTRY_VERIFY(!window->findChild<FullScreenMediaViewer *>());
    }
};

QTEST_MAIN(TestModuleVideoPlayer)
#include "tst_module_video_player.moc"
