// zarn-standin [--port N] [--demo [--bulk] [--bulk-products N] [--bulk-profiles N] [--bulk-companies N]]:
// the stand-in marketplace as a program of its own, for running the console against it by hand.
#include "standin/standin_bulk.h"
#include "standin/standin_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarn-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in marketplace service on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (default 8765)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"), QStringLiteral("Seed the demo accounts, reference lists and profile."));
    const QCommandLineOption bulkOption(
        QStringLiteral("bulk"),
        QStringLiteral("With --demo: 10,000 more products for the demo seller, 5,000 more messages in one "
                       "conversation."));
    const QCommandLineOption productsOption(
        QStringLiteral("bulk-products"),
        QStringLiteral("With --demo: N more products waiting for review, each with a photo of its own."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption profilesOption(
        QStringLiteral("bulk-profiles"),
        QStringLiteral("With --demo: N more seller profiles waiting for review."), QStringLiteral("N"),
        QStringLiteral("0"));
    const QCommandLineOption companiesOption(
        QStringLiteral("bulk-companies"),
        QStringLiteral("With --demo: N more companies of the activity type 1, each with a logo of its own."),
        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.addOption(bulkOption);
    parser.addOption(productsOption);
    parser.addOption(profilesOption);
    parser.addOption(companiesOption);
    parser.process(app);

    // Text that is not a number fails toUInt, and values above 65535 are refused. Exit code 2
    // marks bad arguments, which keeps them apart from exit code 1 for a failed listen.
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "zarn-standin: invalid port\n");
        return 2;
    }

    StandinServer server;
    // The bulk options take effect only inside --demo; without it they are parsed and ignored. The
    // moderation and company bulk calls run on every demo start, with their counts clamped so that
    // bad or negative text becomes 0.
    if (parser.isSet(demoOption)) {
        server.seedDemoData();
        if (parser.isSet(bulkOption))
            seedBulkData(server.state());
        seedBulkModeration(server.state(), qMax(0, parser.value(productsOption).toInt()),
                           qMax(0, parser.value(profilesOption).toInt()));
        seedBulkCompanies(server.state(), qMax(0, parser.value(companiesOption).toInt()));
    }
    // Seeding happens before listening, so the first request already sees the data.
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "zarn-standin: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // The URL is printed only after listen succeeds, because the address is known from then on.
    // The flush sends the line out at once even when stdout is a pipe, where output would
    // otherwise sit in a buffer.
    std::printf("zarn-standin listening on %s\n", server.baseUrl().toString().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
