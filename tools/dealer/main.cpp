// KoviDealer: a dealer without windows. Connects to the dealing server, prints one event per line
// on standard output and takes commands, one per line, from standard input.

#include "diag/startup.h"
#include "dealer/console_input.h"
#include "dealer/dealer_session.h"
#include "dealer/event_line.h"
#include "diag/debug_console.h"
#include "diag/error.h"
#include "diag/exception_handler.h"
#include "diag/logging.h"
#include "i18n/translate.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

// Returns 2 when --user is missing or a number option is bad, before any connection is tried;
// otherwise it returns the code the session passes to its finish callback.
int main(int argc, char** argv)
{
    PrepareProcess();
    // Printouts lay out text with fonts, which needs a GUI application; it never opens a window.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    TGuardedApplication<QGuiApplication> app(argc, argv);
    // The language sources are bound into the program: chosen before anything reads a text.
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    // Standard output carries the dealer's event lines only; errors are events of their own.
    SetExceptionHeadlineToStandardError(true);
    // Exceptions that reach the application's handler become an "error" event line, so scripts see
    // them in the same stream and form as every other event.
    app.ExceptionHandler().SetOnShow([](const std::exception& e) {
        TEventLine(QStringLiteral("error"))
            .Add(QStringLiteral("class"), ExceptionClassName(e))
            .Add(QStringLiteral("text"), ExceptionMessage(e))
            .Print();
    });
    // These are what --version prints.
    QCoreApplication::setApplicationName(QStringLiteral("KoviDealer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVI_VERSION_STRING));

    // "-debug" and "/debug" are switches of the program family, not options of the parser.
    QStringList args = QCoreApplication::arguments();
    // The switch is read from the arguments after the program name and then removed, because
    // QCommandLineParser::process stops the program on an option it does not know.
    const bool debug = HasCommandLineSwitch(args.mid(1), QStringLiteral("debug"));
    // The erase starts after the first entry so that the program name, which the parser expects
    // first, stays in place.
    args.erase(std::remove_if(args.begin() + 1, args.end(),
                              [](const QString& a) { return HasCommandLineSwitch({a}, QStringLiteral("debug")); }),
               args.end());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Headless dealer: one event per line on standard output, commands from standard input "
        "(see the README for the list). Add -debug to trace every message."));
    parser.addHelpOption();
    parser.addVersionOption();
    TDealerOptions options;
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Server address, or several separated by commas."),
                                    QStringLiteral("addresses"), options.Server);
    const QCommandLineOption service(QStringLiteral("service"), QStringLiteral("Service name or port of the server."),
                                     QStringLiteral("port"), options.Service);
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User ID."), QStringLiteral("id"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("password"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("Interface language (English, Russian)."),
                                      QStringLiteral("name"), options.Language);
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Time limit of connects and reads, ms."),
                                     QStringLiteral("ms"), QString::number(options.Timeout));
    const QCommandLineOption robot(QStringLiteral("robot"),
                                   QStringLiteral("Answer calls and negotiate as a practice counterparty."));
    const QCommandLineOption robotIdle(QStringLiteral("robot-idle"),
                                       QStringLiteral("Seconds of silence after which the robot ends a talk."),
                                       QStringLiteral("s"), QString::number(options.RobotIdleMs / 1000));
    parser.addOptions({server, service, user, password, language, timeout, robot, robotIdle});
    // process handles --help and --version itself and ends the program there, as it does on an
    // unknown option.
    parser.process(args);

    // The user has no default value, so the dealer cannot run without one.
    if (!parser.isSet(user)) {
        std::fprintf(stderr, "KoviDealer: --user is required (see --help)\n");
        return 2;
    }
    bool timeoutOk = false;
    // toInt fails on non-digits and on values beyond int, so "abc" exits with code 2, as do "0"
    // and "-5" through the range check.
    options.Timeout = parser.value(timeout).toInt(&timeoutOk);
    if (!timeoutOk || options.Timeout <= 0) {
        std::fprintf(stderr, "KoviDealer: --timeout must be a positive number of milliseconds\n");
        return 2;
    }
    options.Server = parser.value(server);
    options.Service = parser.value(service);
    options.User = parser.value(user);
    options.Password = parser.value(password);
    bool idleOk = false;
    // The idle time is given in seconds and may have a fraction: "1.5" passes and becomes 1500 ms
    // below; the one-day upper bound keeps the product in milliseconds well inside int.
    const double idleSeconds = parser.value(robotIdle).toDouble(&idleOk);
    if (!idleOk || idleSeconds <= 0 || idleSeconds > 86400) {
        std::fprintf(stderr, "KoviDealer: --robot-idle must be a number of seconds between 0 and 86400\n");
        return 2;
    }
    options.Robot = parser.isSet(robot);
    options.RobotIdleMs = int(idleSeconds * 1000);
    options.Language = parser.value(language);
    options.Debug = debug;

    // The session takes the options by value and gets its own copy.
    TDealerSession session(options);
    // QCoreApplication::exit ends the event loop, so app.exec() below returns this code and main
    // returns it.
    session.OnFinished = [](int code) { QCoreApplication::exit(code); };
    // Each line read from standard input goes to HandleCommand and the end of input to
    // HandleEndOfInput; the lambdas hold the session by reference, which stays valid because both
    // objects live on main's stack until exec returns.
    TConsoleInput input(
        STDIN_FILENO, [&session](const QString& line) { session.HandleCommand(line); },
        [&session] { session.HandleEndOfInput(); });
    // The connection starts only after OnFinished and the input reader are in place; all further
    // work runs inside app.exec().
    session.Connect();
    return app.exec();
}
