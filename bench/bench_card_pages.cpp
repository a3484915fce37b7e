// The card pages with long lists: the moderator's pending products and pending profiles, and the seller's
// companies of one activity type, each opened with 30 and with 3,000 records (after the demo data's few)
// against the stand-in marketplace, with a picture of its own for every product and company.
//
// Figures to read: for each page, the time from the page's making to its first painted card (the list
// fetched, read and shown; beside it the console's own processor time over that span, which leaves out
// the stand-in's work on the reply) and the private memory of the process once the pictures in sight are
// shown, and after the table one line per page with the ratios 3,000 : 30 (goal: at most 1.5 in time and
// in memory). Each opening runs in a process of its own (this program again, with --one), so no opening
// finds the memory or caches of another, against a stand-in of its own (zarn-standin, seeded with the
// records), signed in as the demo moderator or seller.
//
//     bench_card_pages [--benchmark_repetitions=N]
#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/services/api_service.h"
#include "core/utils/app_theme.h"
#include "core/utils/detached.h"
#include "core/widgets/media/network_image_view.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/moderator/presentation/pages/pending_products_screen.h"
#include "features/moderator/presentation/pages/pending_profiles_screen.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_product_card.h"
#include "features/moderator/presentation/widgets/pending_profile_card.h"
#include "features/stats/presentation/pages/category_shops_screen.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "features/stats/presentation/widgets/company_card.h"
#include "fixtures/prefs_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

bool waitUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// RssAnon of this process, in MiB.
double privateMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "RssAnon:")
            return parts[1].toDouble() / 1024.0;
    }
    return 0;
}

// Notes the first paint of a card of the page's kind.
class FirstCardPaint : public QObject {
public:
    explicit FirstCardPaint(std::function<bool(QObject *)> isCard)
        : m_isCard(std::move(isCard)) {}
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!m_painted && event->type() == QEvent::Paint && m_isCard(watched))
            m_painted = true;
        return false;
    }

private:
    std::function<bool(QObject *)> m_isCard;
    bool m_painted = false;
};

// The stand-in marketplace as a process of its own (zarn-standin), seeded with the records.
struct StandinProcess {
    QProcess process;
    QUrl baseUrl;

    bool start(const QString &page, int count) {
        const QString option = page == QLatin1String("companies")  ? QStringLiteral("--bulk-companies")
                               : page == QLatin1String("products") ? QStringLiteral("--bulk-products")
                                                                   : QStringLiteral("--bulk-profiles");
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ZARN_STANDIN_PATH),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--demo"), option,
                       QString::number(count)});
        QByteArray line;
        if (!waitUntil(
                [&] {
                    line += process.readAllStandardOutput();
                    return line.contains('\n') || process.state() == QProcess::NotRunning;
                },
                60000))
            return false;
        const int at = int(line.indexOf("http://"));
        if (at < 0)
            return false;
        baseUrl = QUrl(QString::fromUtf8(line.mid(at, line.indexOf('\n', at) - at).trimmed()));
        return baseUrl.isValid();
    }
    ~StandinProcess() {
        process.kill();
        process.waitForFinished(5000);
    }
};

// The processor time of this process (all its threads), in milliseconds: the console's own work, without
// the stand-in's, which runs in another process.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One opening: the page with `count` records; prints "<ms to the first card> <private MiB> <processor ms>".
int openOnce(const QString &page, int count) {
    StandinProcess standin;
    if (!standin.start(page, count))
        return 2;
    const bool companies = page == QLatin1String("companies");
    ApiService::resetInstance(standin.baseUrl);
    resetPrefs();
    {
        // Signed in as the demo seller or moderator, as the sign-in page does it.
        AuthProvider auth;
        std::optional<bool> signedIn;
        auto signIn = [](AuthProvider &auth, bool seller, std::optional<bool> &done) -> QCoro::Task<> {
            done =
                co_await auth.login(seller ? QStringLiteral("998901234567") : QStringLiteral("998900000001"),
                                    seller ? QStringLiteral("demo1234") : QStringLiteral("moder1234"));
        };
        startDetached(signIn(auth, companies, signedIn), QStringLiteral("bench sign-in"));
        if (!waitUntil([&] { return signedIn.has_value(); }, 30000) || !*signedIn)
            return 3;
    }
    auto providers = std::make_unique<Providers>();
    providers->registerLazy<SidebarProvider>();
    providers->registerLazy<CompaniesProvider>();
    providers->registerLazy<ModeratorProvider>();
    if (companies) {
        CompaniesProvider &directory = Providers::of<CompaniesProvider>();
        startDetached(directory.loadInitialData(), QStringLiteral("bench"));
        if (!waitUntil([&] { return !directory.activityTypes().isEmpty() && !directory.isLoading(); }, 30000))
            return 3;
        Providers::of<SidebarProvider>().goToActivity(1, QStringLiteral("Ishlab chiqarish"), std::nullopt,
                                                      std::nullopt);
    }

    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    window->resize(1200, 900);
    window->show();
    waitUntil([] { return false; }, 200);

    FirstCardPaint first([page](QObject *object) {
        if (page == QLatin1String("products"))
            return qobject_cast<PendingProductCard *>(object) != nullptr;
        if (page == QLatin1String("profiles"))
            return qobject_cast<PendingProfileCard *>(object) != nullptr;
        return qobject_cast<CompanyCard *>(object) != nullptr;
    });
    qApp->installEventFilter(&first);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuMs();
    QWidget *shown = nullptr;
    if (page == QLatin1String("products"))
        shown = new PendingProductsScreen(window.get());
    else if (page == QLatin1String("profiles"))
        shown = new PendingProfilesScreen(window.get());
    else
        shown = new CategoryShopsScreen(window.get());
    layout->addWidget(shown);
    if (!waitUntil([&] { return first.painted(); }, 120000))
        return 4;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double cpuMs = processCpuMs() - cpuStart;
    qApp->removeEventFilter(&first);
    // The pictures in sight arrive; then the page rests.
    waitUntil(
        [&] {
            for (NetworkImageView *view : shown->findChildren<NetworkImageView *>()) {
                if (view->isInView() && view->state() == NetworkImageView::State::loading)
                    return false;
            }
            return true;
        },
        30000);
    waitUntil([] { return false; }, 300);
    std::printf("%.3f %.3f %.3f\n", ms, privateMemory(), cpuMs);
    std::fflush(stdout);
    window.reset();
    providers.reset();
    return 0;
}

struct Figures {
    std::vector<double> ms;
    std::vector<double> memory;
    std::vector<double> cpu;
};
std::map<std::string, Figures> g_figures; // by "page/count"

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_OpenCardPage(benchmark::State &state, const char *page, int count) {
    Figures &figures = g_figures[std::string(page) + "/" + std::to_string(count)];
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--one"), QString::fromLatin1(page), QString::number(count)});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            state.SkipWithError("the page did not open");
            return;
        }
        const QList<QByteArray> values =
            child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        const double ms = values.value(0).toDouble();
        const double memory = values.value(1).toDouble();
        figures.cpu.push_back(values.value(2).toDouble());
        state.SetIterationTime(ms / 1000.0);
        figures.ms.push_back(ms);
        figures.memory.push_back(memory);
    }
    state.counters["first_card_ms"] = median(figures.ms);
    state.counters["private_MB"] = median(figures.memory);
    state.counters["console_cpu_ms"] = median(figures.cpu);
}

} // namespace

BENCHMARK_CAPTURE(BM_OpenCardPage, products_30, "products", 30)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCardPage, products_3000, "products", 3000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCardPage, profiles_30, "profiles", 30)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCardPage, profiles_3000, "profiles", 3000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCardPage, companies_30, "companies", 30)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCardPage, companies_3000, "companies", 3000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // Settings, credentials and caches of a folder of this run only.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--one") {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("bench_card_pages"));
        AppTheme::apply(app);
        return openOnce(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char *page : {"products", "profiles", "companies"}) {
        const Figures &few = g_figures[std::string(page) + "/30"];
        const Figures &many = g_figures[std::string(page) + "/3000"];
        const double fewMs = median(few.ms), manyMs = median(many.ms);
        const double fewCpu = median(few.cpu), manyCpu = median(many.cpu);
        const double fewMemory = median(few.memory), manyMemory = median(many.memory);
        if (fewMs <= 0 || fewMemory <= 0 || fewCpu <= 0)
            continue;
        std::printf(
            "%-10s 3000:30  first card %7.1f ms : %7.1f ms = %.2fx (console's processor time %6.1f ms : "
            "%6.1f ms = %.2fx)   private %6.1f MB : %6.1f MB = %.2fx   (goal: at most 1.5x)\n",
            page, manyMs, fewMs, manyMs / fewMs, manyCpu, fewCpu, manyCpu / fewCpu, manyMemory, fewMemory,
            manyMemory / fewMemory);
    }
    return 0;
}
