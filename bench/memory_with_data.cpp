// The console's memory with a large shop, for bench/startup_bench.py --with-data: the real start-up
// against a stand-in serving bulk demo data (zarn-standin --demo --bulk), signed in as the demo seller,
// then the warehouse with its 10,000 products, a conversation of 5,000 messages, and a page without
// either. Prints the resident and private memory of the process and the decoded pictures the image loader
// keeps after each step, then the largest resident figure against the goal of 120 MB.
//
//     memory_with_data --api http://127.0.0.1:PORT
#include "app_startup.h"
#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/services/api_service.h"
#include "core/services/image_loader.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_theme.h"
#include "core/utils/detached.h"
#include "core/utils/heap_release.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/chat/presentation/pages/chat_screen.h"
#include "features/chat/presentation/provider/chat_provider.h"
#include "features/stock/presentation/pages/stock_screen.h"
#include "features/stock/presentation/widgets/stock_table_model.h"
#include "main_window.h"
#include "zarn_config.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QThreadPool>
#include <cstdio>
#include <functional>

namespace {

// VmRSS and RssAnon of this process, in MiB.
std::pair<double, double> memory() {
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0, anon = 0;
    if (!status.open(QIODevice::ReadOnly))
        return {rss, anon};
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "VmRSS:")
            rss = parts[1].toDouble() / 1024.0;
        if (parts.size() >= 2 && parts[0] == "RssAnon:")
            anon = parts[1].toDouble() / 1024.0;
    }
    return {rss, anon};
}

// The decoded pictures the image loader keeps in memory, in MiB.
double pictures() {
    const ImageLoader *loader = ImageLoader::existing();
    return loader ? double(loader->cachedBytes()) / (1024.0 * 1024.0) : 0.0;
}

// The largest resident figure reported so far.
double g_peakResident = 0;

void report(const char *step) {
    const auto [rss, anon] = memory();
    g_peakResident = qMax(g_peakResident, rss);
    std::printf("%-44s resident %7.1f MB   private %7.1f MB   pictures %5.1f MB\n", step, rss, anon,
                pictures());
    std::fflush(stdout);
}

// Waits on the interface's clock until `done` holds, at most `seconds`.
QCoro::Task<bool> until(std::function<bool()> done, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (done())
            co_return true;
        co_await AppClock::pause(std::chrono::milliseconds(100));
    }
    co_return done();
}

int warehouseRows(QWidget *window) {
    auto *stock = window->findChild<StockScreen *>();
    return stock && stock->tableModel() ? stock->tableModel()->rowCount() : 0;
}

QCoro::Task<> drive(AppContext &context) {
    co_await AppStartup::run(context);
    co_await AppClock::pause(std::chrono::milliseconds(1500));
    report("sign-in window");

    if (!co_await context.auth->login(QStringLiteral("998901234567"), QStringLiteral("demo1234"))) {
        std::fprintf(stderr, "memory_with_data: the demo seller could not sign in\n");
        QCoreApplication::exit(1);
        co_return;
    }
    context.auth->setAuthenticated(true); // as the sign-in page does: the guard moves on to "/"
    QWidget *window = context.window.get();
    SidebarProvider &sidebar = Providers::of<SidebarProvider>();
    co_await AppClock::pause(std::chrono::milliseconds(4000)); // the splash's steps, then the dashboard
    report("dashboard");

    sidebar.setPage(MenuPage::zaxira);
    const bool stocked = co_await until([window] { return warehouseRows(window) >= 10000; }, 90);
    co_await AppClock::pause(std::chrono::milliseconds(1500));
    report(stocked ? "warehouse, 10,000 products" : "warehouse (the products did not all arrive)");

    sidebar.setPage(MenuPage::buyurtmalar);
    co_await AppClock::pause(std::chrono::milliseconds(3000)); // the conversation list
    if (auto *chat = window->findChild<ChatScreen *>())
        chat->selectConversation(QStringLiteral("12"));
    ChatProvider &chatState = Providers::of<ChatProvider>();
    const bool loaded = co_await until([&chatState] { return chatState.messages().size() >= 5000; }, 90);
    // The photos among the newest messages are fetched and decoded as the list shows them.
    const bool pictured = co_await until([] { return pictures() > 0; }, 30);
    co_await AppClock::pause(std::chrono::milliseconds(1500));
    report(loaded ? "conversation, 5,000 messages" : "conversation (the history did not all arrive)");
    const double shownPictures = pictures();

    sidebar.setPage(MenuPage::statistika);
    co_await AppClock::pause(std::chrono::milliseconds(3000));
    report("after leaving both pages");
    std::printf("largest resident %.1f MB: %s the 120 MB goal; pictures %.1f MB while shown, %.1f MB after "
                "leaving\n",
                g_peakResident, g_peakResident <= 120.0 ? "within" : "over", shownPictures, pictures());
    if (!pictured)
        std::fprintf(stderr, "memory_with_data: no picture of the conversation arrived\n");
    QCoreApplication::exit(stocked && loaded ? 0 : 1);
}

} // namespace

int main(int argc, char *argv[]) {
    HeapRelease::configure(); // as the console starts
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zarn"));
    QApplication::setApplicationName(QStringLiteral("zarn"));
    QApplication::setApplicationVersion(QString::fromLatin1(ZarnConfig::appVersion));
    QCommandLineParser parser;
    const QCommandLineOption api(QStringLiteral("api"), QStringLiteral("The stand-in's origin."),
                                 QStringLiteral("URL"));
    parser.addOption(api);
    parser.process(app);
    if (!parser.isSet(api)) {
        std::fprintf(stderr, "memory_with_data: --api URL is required\n");
        return 2;
    }
    AppTheme::apply(app);
    QThreadPool::globalInstance()->setExpiryTimeout(1000); // as the console's own start sets it
    ApiService::resetInstance(QUrl(parser.value(api)));

    AppContext context;
    startDetached(drive(context), QStringLiteral("Memory run"));
    const int status = app.exec();
    AppStartup::shutDown(context);
    return status;
}
