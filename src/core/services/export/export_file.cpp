/*
 * Shared steps of a file export: building the bytes on a worker thread, proposing a name, asking
 * for a path, writing the file and reporting on the page. buildOffThread runs the build on a
 * QThread and resumes on the caller's thread through a queued signal, with the result or exception
 * kept in state that both sides share. save asks FilePicker for a path and calls writeFile.
 * Reports go through Snackbar and are skipped once the page is gone.
 */
#include "core/services/export/export_file.h"

#include "core/services/file_picker.h"
#include "core/utils/app_clock.h"
#include "core/widgets/notices/snackbar.h"
#include "i18n/translations.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {
using namespace std::chrono_literals;

// How long a build runs before the foot of the window says it is under way.
constexpr auto kProgressAfter = 400ms;

// Carries the end of a worker's run to the caller's thread. The worker posts it queued, so it always
// arrives after the caller has started waiting.
class _BuildDone : public QObject {
    Q_OBJECT
signals:
    void done();
};

// The worker writes this before it posts the signal, and the caller reads it only after the signal
// arrives, so the two never touch it at once.
struct _BuildOutcome {
    QByteArray bytes;
    std::exception_ptr failure;
};
} // namespace

namespace ExportFile {

QString proposedName(const QString &prefix, const QString &suffix) {
    return prefix + QString::number(QDateTime::currentMSecsSinceEpoch()) + suffix;
}

QCoro::Task<QByteArray> buildOffThread(QPointer<QWidget> page, std::function<QByteArray()> build) {
    auto outcome = std::make_shared<_BuildOutcome>();
    auto notifier = std::make_unique<_BuildDone>();
    // The worker holds only this guarded pointer; a notifier destroyed before the queued call runs
    // receives nothing.
    QPointer<_BuildDone> done(notifier.get());
    QThread *worker = QThread::create([outcome, done, build = std::move(build)] {
        try {
            outcome->bytes = build();
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            done.data(),
            [done] {
                if (done)
                    emit done->done();
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once its run ends, so nothing here owns it after start.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);

    // finished stops a late timer from showing the progress bar after the build is done; progress
    // records that the bar was shown, so it is dismissed only in that case.
    auto finished = std::make_shared<bool>(false);
    auto progress = std::make_shared<bool>(false);
    if (page) {
        AppClock::singleShot(kProgressAfter, page.data(), [page, finished, progress] {
            if (!*finished && page) {
                *progress = true;
                Snackbar::show(page, Snackbar::Kind::progress, t().core.loading);
            }
        });
    }
    worker->start();
    co_await qCoro(notifier.get(), &_BuildDone::done);
    *finished = true;
    // Example: a build of one second shows the bar at 400 ms and dismisses it here, while a build
    // of 100 ms never shows it.
    if (*progress && page)
        Snackbar::dismissProgress(page);
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    co_return outcome->bytes;
}

QString writeFile(const QString &path, const QByteArray &bytes) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder ") + QDir::toNativeSeparators(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write counts as a failure, and cancelWriting keeps the target from being replaced.
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    // The empty text means success; callers test it with isEmpty.
    return {};
}

QCoro::Task<> save(QPointer<QWidget> page, QByteArray bytes, QString proposedName, ExportSaveTexts texts) {
    if (!page)
        co_return;
    std::optional<QString> path;
    try {
        path =
            co_await FilePicker::instance().savePath(page, texts.dialogTitle, proposedName, texts.nameFilter);
    } catch (const std::exception &e) {
        showError(page, texts.saveErrorPrefix + QString::fromUtf8(e.what()));
        co_return;
    }
    // A cancelled dialog gives no value or an empty path, and either one ends the export without a
    // message.
    if (!path || path->isEmpty())
        co_return;
    const QString error = writeFile(*path, bytes);
    // The file is written even if the page closed while the dialog was open; only the report needs
    // the page.
    if (!page)
        co_return;
    if (!error.isEmpty()) {
        showError(page, texts.saveErrorPrefix + error);
        co_return;
    }
    Snackbar::show(page, Snackbar::Kind::success, texts.savedPrefix + QDir::toNativeSeparators(*path));
}

void showError(QWidget *page, const QString &message) {
    if (!page)
        return;
    Snackbar::show(page, Snackbar::Kind::error, t().core.error + QStringLiteral(" ") + message);
}

} // namespace ExportFile

#include "export_file.moc"
