// KoviDealingServer: the local dealing server for demonstrations, tests and training.
// Standard output carries one line "listening tcp=<port> udp=<port>" once both ports are bound,
// then one line per event and the answers to the operator's commands read from standard input;
// scripts read the ports from the first line.

#include "diag/startup.h"
#include "server/console_input.h"
#include "server/dealing_server.h"
#include "server/scale_seed.h"
#include "server/server_config.h"
#include "server/server_console.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

void PrintLine(std::FILE* stream, const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stream);
    std::fflush(stream);
}

[[noreturn]] void Fail(const QString& message)
{
    PrintLine(stderr, QStringLiteral("KoviDealingServer: ") + message);
    std::exit(1);
}

quint16 PortOption(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const uint port = parser.value(option).toUInt(&ok);
    if (!ok || port > 65535)
        Fail(QStringLiteral("--%1 must be a port number from 0 to 65535, not \"%2\"")
                 .arg(option.names().constFirst(), parser.value(option)));
    return quint16(port);
}

} // namespace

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
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("Changed passwords are kept here (default: the configuration's name + .state.json)."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption noConsoleOption(QStringLiteral("no-console"),
                                             QStringLiteral("Do not read operator commands from standard input."));
    const QCommandLineOption seedTalksOption(QStringLiteral("seed-talks"),
                                             QStringLiteral("Start with N made-up finished talks (scale tests)."),
                                             QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seedTradesOption(QStringLiteral("seed-trades"),
                                              QStringLiteral("Start with N made-up trades (scale tests)."),
                                              QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({configOption, tcpOption, udpOption, listenOption, noHelloOption, helloDelayOption, stateOption,
                       noConsoleOption, seedTalksOption, seedTradesOption});
    parser.process(app);

    if (!parser.isSet(configOption))
        Fail(QStringLiteral("--config FILE is required\n\n") + parser.helpText());

    TServerOptions options;
    options.TcpPort = PortOption(parser, tcpOption);
    options.UdpPort = PortOption(parser, udpOption);
    if (!options.ListenAddress.setAddress(parser.value(listenOption)))
        Fail(QStringLiteral("--listen must be an IP address, not \"%1\"").arg(parser.value(listenOption)));
    options.Hello = !parser.isSet(noHelloOption);
    bool ok = false;
    options.HelloDelayMs = parser.value(helloDelayOption).toInt(&ok);
    if (!ok || options.HelloDelayMs < 0)
        Fail(QStringLiteral("--hello-delay must be a number of milliseconds, not \"%1\"").arg(parser.value(helloDelayOption)));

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
        config = TServerConfig::FromFile(parser.value(configOption));
    } catch (const EServerConfigError& e) {
        Fail(e.Message());
    }

    TDealingServer server(std::move(config), options);
    const QString stateFile = parser.isSet(stateOption) ? parser.value(stateOption)
                                                        : parser.value(configOption) + QStringLiteral(".state.json");
    if (const QString note = server.Passwords().Load(stateFile); !note.isEmpty())
        PrintLine(stderr, QStringLiteral("KoviDealingServer: warning: ") + note);
    QObject::connect(&server, &TDealingServer::EventLogged, &server, [](const QString& line) { PrintLine(stdout, line); });
    QString error;
    if (!server.Start(&error))
        Fail(error);
    PrintLine(stdout, QStringLiteral("listening tcp=%1 udp=%2").arg(server.TcpPort()).arg(server.UdpPort()));
    // Before the first connection is served: no dealer ever sees a half-seeded server.
    if (seedTalks > 0 || seedTrades > 0)
        SeedScaleData(server, seedTalks, seedTrades);

    if (!parser.isSet(noConsoleOption)) {
        // Run in the background of a terminal, the server must not be stopped for reading it;
        // the read fails instead, which ends only the console.
        std::signal(SIGTTIN, SIG_IGN);
        auto* console = new TConsoleInput(&server);
        QObject::connect(console, &TConsoleInput::LineRead, &server, [&server, console](const QString& line) {
            const TConsoleAnswer answer = RunConsoleCommand(server, line);
            for (const QString& answerLine : answer.Lines)
                PrintLine(stdout, answerLine);
            if (answer.Quit) {
                console->blockSignals(true);
                QCoreApplication::exit(0);
            }
        });
    }
    return QCoreApplication::exec();
}
