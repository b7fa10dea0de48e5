// KoviDealingServer: the local dealing server for demonstrations, tests and training.
// Standard output carries one line "listening tcp=<port> udp=<port>" once both ports are bound,
// then one line per event and the answers to the operator's commands read from standard input;
// scripts read the ports from the first line.

#include "diag/data_folders.h"
#include "diag/startup.h"
#include "server/console_input.h"
#include "server/dealing_server.h"
#include "server/scale_seed.h"
#include "server/server_config.h"
#include "server/server_console.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Flushes after each line so a script reading through a pipe sees it at once, not when the buffer
// fills.
void PrintLine(std::FILE* stream, const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stream);
    std::fflush(stream);
}

// Every error on the way up ends here: the message goes to standard error and the process exits
// with status 1 without returning.
[[noreturn]] void Fail(const QString& message)
{
    PrintLine(stderr, QStringLiteral("KoviDealingServer: ") + message);
    std::exit(1);
}

quint16 PortOption(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    // toUInt rejects text and negative numbers, and the range check catches numbers such as 70000.
    // 0 passes and lets the system pick the port.
    const uint port = parser.value(option).toUInt(&ok);
    if (!ok || port > 65535)
        Fail(QStringLiteral("--%1 must be a port number from 0 to 65535, not \"%2\"")
                 .arg(option.names().constFirst(), parser.value(option)));
    return quint16(port);
}

} // namespace

// The order matters: options and configuration first, then the database, then the server and its
// ports, then seeding, and the console last, before the event loop starts.
int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KoviDealingServer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVI_VERSION_STRING));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local dealing server: answers discovery probes over UDP and dealers' connections over TCP."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Has no default; its presence is checked after processing, with the help text added to the
    // message.
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Markets, firms and users (JSON). Required."), QStringLiteral("FILE"));
    const QCommandLineOption tcpOption(QStringLiteral("tcp-port"), QStringLiteral("TCP port; 0 picks a free one."),
                                       QStringLiteral("N"), QStringLiteral("10100"));
    const QCommandLineOption udpOption(QStringLiteral("udp-port"), QStringLiteral("UDP discovery port; 0 picks a free one."),
                                       QStringLiteral("N"), QStringLiteral("10100"));
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("Address to listen on."),
                                          QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption noHelloOption(QStringLiteral("no-hello"),
                                           QStringLiteral("Do not greet connections; clients then log on with the plain password."));
    const QCommandLineOption helloDelayOption(QStringLiteral("hello-delay"),
                                              QStringLiteral("Milliseconds to wait for a first cmMarkets before greeting."),
                                              QStringLiteral("MS"), QStringLiteral("100"));
    const QCommandLineOption logonTimeoutOption(QStringLiteral("logon-timeout"),
                                                QStringLiteral("Milliseconds a connection has to log on before it is closed."),
                                                QStringLiteral("MS"), QStringLiteral("10000"));
    const QCommandLineOption maxPendingOption(QStringLiteral("max-pending-per-address"),
                                              QStringLiteral("Connections from one address that may wait to log on at once."),
                                              QStringLiteral("N"), QStringLiteral("16"));
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("The database of firms, dealers, passwords, talks and trades "
                                                     "(default: server.db in the server's data folder)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption inMemoryOption(QStringLiteral("in-memory"),
                                            QStringLiteral("Keep everything in memory: nothing survives the run."));
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("Password file of earlier versions, taken into a database once "
                                                        "(default: the configuration's name + .state.json)."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption noConsoleOption(QStringLiteral("no-console"),
                                             QStringLiteral("Do not read operator commands from standard input."));
    const QCommandLineOption seedTalksOption(QStringLiteral("seed-talks"),
                                             QStringLiteral("Start with N made-up finished talks (scale tests)."),
                                             QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seedTradesOption(QStringLiteral("seed-trades"),
                                              QStringLiteral("Start with N made-up trades (scale tests)."),
                                              QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({configOption, tcpOption, udpOption, listenOption, noHelloOption, helloDelayOption, logonTimeoutOption,
                       maxPendingOption, dbOption,
                       inMemoryOption, stateOption, noConsoleOption, seedTalksOption, seedTradesOption});
    // QCommandLineParser handles --help, --version and unknown options itself and ends the process
    // there.
    parser.process(app);

    if (!parser.isSet(configOption))
        Fail(QStringLiteral("--config FILE is required\n\n") + parser.helpText());

    TServerOptions options;
    options.TcpPort = PortOption(parser, tcpOption);
    options.UdpPort = PortOption(parser, udpOption);
    if (!options.ListenAddress.setAddress(parser.value(listenOption)))
        Fail(QStringLiteral("--listen must be an IP address, not \"%1\"").arg(parser.value(listenOption)));
    options.Hello = !parser.isSet(noHelloOption);
    // ok is reused by each toInt call below, and every call sets it afresh.
    bool ok = false;
    options.HelloDelayMs = parser.value(helloDelayOption).toInt(&ok);
    // 0 is allowed here, meaning no wait for cmMarkets before greeting.
    if (!ok || options.HelloDelayMs < 0)
        Fail(QStringLiteral("--hello-delay must be a number of milliseconds, not \"%1\"").arg(parser.value(helloDelayOption)));

    options.LogonTimeoutMs = parser.value(logonTimeoutOption).toInt(&ok);
    // Unlike the hello delay, the logon timeout must be at least 1 ms.
    if (!ok || options.LogonTimeoutMs < 1)
        Fail(QStringLiteral("--logon-timeout must be a number of milliseconds above 0, not \"%1\"").arg(parser.value(logonTimeoutOption)));
    options.MaxPendingPerAddress = parser.value(maxPendingOption).toInt(&ok);
    if (!ok || options.MaxPendingPerAddress < 1)
        Fail(QStringLiteral("--max-pending-per-address must be a number above 0, not \"%1\"").arg(parser.value(maxPendingOption)));

    // Shared check for both seed counts: 0 to 10000000, with 0 meaning none.
    const auto countOption = [&](const QCommandLineOption& option) {
        const int count = parser.value(option).toInt(&ok);
        if (!ok || count < 0 || count > 10000000)
            Fail(QStringLiteral("--%1 must be a number from 0 to 10000000, not \"%2\"")
                     .arg(option.names().constFirst(), parser.value(option)));
        return count;
    };
    const int seedTalks = countOption(seedTalksOption);
    const int seedTrades = countOption(seedTradesOption);

    TServerConfig config;
    try {
        // Any configuration error ends the start with the loader's own message.
        config = TServerConfig::FromFile(parser.value(configOption));
    } catch (const EServerConfigError& e) {
        Fail(e.Message());
    }

    // Checked first so the conflict is reported before any data folder is created or any file
    // opened.
    if (parser.isSet(dbOption) && parser.isSet(inMemoryOption))
        Fail(QStringLiteral("--db and --in-memory exclude each other"));
    std::unique_ptr<TDealingStore> store;
    // With --in-memory, store stays null and OpenData gets no database.
    if (!parser.isSet(inMemoryOption)) {
        QString dbFile = parser.value(dbOption);
        // Without --db, the file is server.db in the local data folder; mkpath creates the folder
        // and also succeeds when it exists already.
        if (dbFile.isEmpty()) {
            const QString folder = GetDataFolder(dfLocal);
            if (!QDir().mkpath(folder))
                Fail(QStringLiteral("the data folder %1 cannot be created; choose a database with --db FILE").arg(folder));
            dbFile = folder + QStringLiteral("server.db");
        }
        try {
            // FileName keeps the absolute path, so errors and the data line name the file wherever
            // the server was started from.
            store = TDealingStore::Open(QFileInfo(dbFile).absoluteFilePath());
        } catch (const EDealingStoreError& e) {
            Fail(e.Message());
        }
    }

    // Built only after the database has opened, so a refused file stops the process before any
    // port is bound.
    TDealingServer server(std::move(config), options);
    // Each event line goes to standard output.
    QObject::connect(&server, &TDealingServer::EventLogged, &server, [](const QString& line) { PrintLine(stdout, line); });
    // Example: --config demo.json without --state gives demo.json.state.json.
    const QString stateFile = parser.isSet(stateOption) ? parser.value(stateOption)
                                                        : parser.value(configOption) + QStringLiteral(".state.json");
    try {
        // Notes go to standard error, so the first line on standard output stays the listening
        // line.
        if (const QString note = server.OpenData(std::move(store), stateFile); !note.isEmpty())
            PrintLine(stderr, QStringLiteral("KoviDealingServer: note: ") + note);
    } catch (const EDealingStoreError& e) {
        Fail(e.Message());
    }
    QString error;
    // Start binds the ports, and on failure leaves the reason in error.
    if (!server.Start(&error))
        Fail(error);
    // Printed after Start, so a port asked for as 0 shows the one actually bound.
    PrintLine(stdout, QStringLiteral("listening tcp=%1 udp=%2").arg(server.TcpPort()).arg(server.UdpPort()));
    // A null Store() means --in-memory and is shown as memory.
    PrintLine(stdout, QStringLiteral("data file=%1 talks=%2 trades=%3")
                          .arg(server.Store() ? QuotedEventValue(server.Store()->FileName()) : QStringLiteral("memory"))
                          .arg(server.Talks().Count())
                          .arg(server.Trades().All().size()));
    // Before the first connection is served: no dealer ever sees a half-seeded server.
    if (seedTalks > 0 || seedTrades > 0) {
        try {
            // A store failure partway through seeding ends the process with status 1.
            SeedScaleData(server, seedTalks, seedTrades);
        } catch (const EDealingStoreError& e) {
            Fail(QStringLiteral("the scale data were not stored: ") + e.Message());
        }
    }

    if (!parser.isSet(noConsoleOption)) {
        // Run in the background of a terminal, the server must not be stopped for reading it;
        // the read fails instead, which ends only the console.
        std::signal(SIGTTIN, SIG_IGN);
        auto* console = new TConsoleInput(&server);
        // Each line read is run as a console command, and its answer lines go to standard output.
        QObject::connect(console, &TConsoleInput::LineRead, &server, [&server, console](const QString& line) {
            const TConsoleAnswer answer = RunConsoleCommand(server, line);
            for (const QString& answerLine : answer.Lines)
                PrintLine(stdout, answerLine);
            if (answer.Quit) {
                // Stops further LineRead signals, so lines already read are not run after quit was
                // asked.
                console->blockSignals(true);
                // Makes the exec call below return 0.
                QCoreApplication::exit(0);
            }
        });
    }
    // Runs until a console quit; server and console live until this returns, which the lambda's
    // captures need.
    return QCoreApplication::exec();
}
