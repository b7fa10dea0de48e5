/*
 * Runs the dealer executable as a child process against a local server and turns its standard
 * output into a list of complete lines for tests to wait on. ReadOutput, connected to the output
 * signal, cuts the byte stream at newlines into fLines. WaitFor hands PumpUntil a scan of the
 * lines from fMark onward, together with the time limit.
 */
#include "tools/dealer_process.h"

#include "protocol/recording_listener.h"

TDealerProcess::~TDealerProcess()
{
    if (fProcess.state() != QProcess::NotRunning) {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
}

bool TDealerProcess::LogOn(const TLocalServer& server, const QString& user, const QString& password,
                           const QStringList& extraArgs)
{
    // Connected before start, so no early output is missed; standard error is forwarded instead of
    // mixed into the lines.
    QObject::connect(&fProcess, &QProcess::readyReadStandardOutput, [this] { ReadOutput(); });
    fProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fProcess.start(QStringLiteral(KOVI_DEALER_EXE),
                   QStringList{QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--service"),
                               QString::number(server.UdpPort()), QStringLiteral("--user"), user,
                               QStringLiteral("--password"), password}
                       + extraArgs);
    if (!fProcess.waitForStarted(10000))
        return false;
    // Logon counts as done only when a "config " line arrives.
    return !WaitFor(QStringLiteral("config ")).isEmpty();
}

void TDealerProcess::Send(const QString& command)
{
    fProcess.write(command.toUtf8() + '\n');
}

void TDealerProcess::ReadOutput()
{
    fPartial += fProcess.readAllStandardOutput();
    qsizetype end;
    // Text after the last newline stays in fPartial until the rest of its line comes.
    while ((end = fPartial.indexOf('\n')) >= 0) {
        fLines << QString::fromUtf8(fPartial.left(end));
        fPartial.remove(0, end + 1);
    }
}

QString TDealerProcess::WaitFor(const QString& prefix, std::initializer_list<const char*> parts, int limitMs)
{
    QString found;
    const auto scan = [&] {
        // The first match from the mark wins; lines before the mark are never considered.
        for (qsizetype i = fMark; i < fLines.size(); ++i) {
            const QString& line = fLines[i];
            if (line.startsWith(prefix)
                && std::all_of(parts.begin(), parts.end(),
                               [&](const char* part) { return line.contains(QString::fromUtf8(part)); })) {
                found = line;
                return true;
            }
        }
        return false;
    };
    PumpUntil(scan, limitMs);
    return found;
}

QStringList TDealerProcess::Matching(const QString& prefix) const
{
    QStringList found;
    for (const QString& line : fLines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

bool TDealerProcess::Quit()
{
    Send(QStringLiteral("quit"));
    const bool ended = PumpUntil([this] { return fProcess.state() == QProcess::NotRunning; }, 15000);
    // Collects output still buffered when the process ended.
    ReadOutput();
    return ended;
}
