// The desktop client's start: from starting the process to the logon dialog on the screen,
// against the smallest Qt Widgets program showing one empty dialog, both started the same way in
// the same run (offscreen, a fresh home folder). Without an update server the logon follows the
// first showing at once, so this measures the program's own start.
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QTemporaryDir* gHome = nullptr;

// Starts the program and waits for its "logon-shown" line; the time of that, in seconds.
double StartUntilShown(const QString& program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KOVI_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), gHome->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), gHome->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), gHome->filePath(QStringLiteral("runtime")));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    while (!process.readAllStandardOutput().contains("logon-shown")) {
        if (!process.waitForReadyRead(20000)) {
            std::fprintf(stderr, "%s did not show its dialog\n", qPrintable(program));
            process.kill();
            process.waitForFinished();
            return -1;
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    process.waitForFinished();
    return seconds;
}

void Run(benchmark::State& state, const char* program)
{
    for (auto _ : state) {
        const double seconds = StartUntilShown(QString::fromUtf8(program));
        if (seconds < 0) {
            state.SkipWithError("the program did not show its dialog");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_EmptyDialogProgram(benchmark::State& state)
{
    Run(state, KOVI_START_BASELINE);
}

void BM_KoviDealingToLogon(benchmark::State& state)
{
    Run(state, KOVI_DEALING_EXE);
}

BENCHMARK(BM_EmptyDialogProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_KoviDealingToLogon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    gHome = &home;
    QDir(home.path()).mkpath(QStringLiteral("config/KOVI"));
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile(home.filePath(QStringLiteral("runtime"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No update server: the logon is not held up by the network.
    QFile store(home.filePath(QStringLiteral("config/KOVI/Dealing.conf")));
    if (store.open(QIODevice::WriteOnly))
        store.write("[Update]\nServer=\n");
    store.close();
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_KoviDealingToLogon/iterations:15/manual_time", "BM_EmptyDialogProgram/iterations:15/manual_time", 2.0);
    benchmark::Shutdown();
    return 0;
}
