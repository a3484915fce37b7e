// The console's services against replies far past their caps, served at full speed by the stand-in
// (zarn-standin, its "/stream/<size>/" route): a 2 GiB JSON list, with its length and in chunks, and a
// 600 MB chunked picture through the media cache. While each runs, a timer on the interface thread
// ticks every 10 ms; the program prints how each ended, the longest pause between two ticks, and the
// resident memory before, at its largest, and after.
//
//     oversize_replies --api http://127.0.0.1:PORT
#include "core/services/api_service.h"
#include "core/services/image_loader.h"
#include "core/services/media_cache.h"
#include "core/services/memory_credential_store.h"
#include "core/services/prefs_service.h"
#include "core/utils/detached.h"
#include "core/utils/heap_release.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Runs `work` while the interface's timer ticks; prints one line.
QCoro::Task<> measured(const char *name, std::function<QCoro::Task<QString>()> work) {
    const double before = residentMiB();
    double peak = before;
    double longest = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, double(now - last) / 1e6 - 10.0);
        last = now;
        peak = qMax(peak, residentMiB());
    });
    tick.start();
    const QString outcome = co_await work();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    tick.stop();
    std::printf("%-34s %-52s %5.2f s   longest pause %4.0f ms   resident %6.1f → peak %6.1f → %6.1f MB\n",
                name, outcome.toUtf8().constData(), seconds, longest, before, qMax(peak, residentMiB()),
                residentMiB());
    std::fflush(stdout);
}

QCoro::Task<> drive(QUrl base) {
    ApiService &api = ApiService::instance();
    constexpr qint64 kTwoGiB = 2LL * 1024 * 1024 * 1024;
    for (const char *framing : {"length", "chunked"}) {
        const QString path = QStringLiteral("/stream/") + QString::number(kTwoGiB) +
                             QStringLiteral("/?type=json&framing=") + QString::fromLatin1(framing);
        // Named first: GCC 12 destroys a temporary argument inside a co_await expression twice.
        std::function<QCoro::Task<QString>()> work = [&api, path]() -> QCoro::Task<QString> {
            const ApiResult result = co_await api.get(path);
            co_return result.success ? QStringLiteral("taken (wrong)") : result.message;
        };
        QCoro::Task<> run = measured(framing == QByteArray("length") ? "2 GiB JSON list, with its length"
                                                                     : "2 GiB JSON list, chunked",
                                     std::move(work));
        co_await std::move(run);
    }
    QTemporaryDir folder;
    MediaCache cache(folder.path());
    ImageLoader loader;
    loader.setDiskCache(&cache);
    const QUrl picture(base.toString() + QStringLiteral("/stream/") + QString::number(600LL * 1000 * 1000) +
                       QStringLiteral("/?framing=chunked"));
    std::function<QCoro::Task<QString>()> work = [&loader, picture]() -> QCoro::Task<QString> {
        const QImage image = co_await loader.load(picture, {});
        co_return image.isNull() ? QStringLiteral("refused (no picture)") : QStringLiteral("shown (wrong)");
    };
    QCoro::Task<> run = measured("600 MB chunked picture", std::move(work));
    co_await std::move(run);
    QCoreApplication::exit(0);
}
} // namespace

int main(int argc, char *argv[]) {
    HeapRelease::configure(); // as the console starts
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption api(QStringLiteral("api"), QStringLiteral("The stand-in's origin."),
                                 QStringLiteral("URL"));
    parser.addOption(api);
    parser.process(app);
    if (!parser.isSet(api)) {
        std::fprintf(stderr, "oversize_replies: --api URL is required\n");
        return 2;
    }
    const QUrl base(parser.value(api));
    PrefsService::setCredentialStore(std::make_unique<MemoryCredentialStore>()); // nobody is signed in
    ApiService::resetInstance(base);
    startDetached(drive(base), QStringLiteral("Oversize replies"));
    const int status = app.exec();
    ApiService::shutdownInstance();
    return status;
}
