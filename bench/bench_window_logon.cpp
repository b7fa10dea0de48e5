// The dealer's main window logging on to a large session: 500 firms, 20,000 talks and 100,000
// trades of his. The local server seeds 40,000 finished talks and 400,000 trades over all its
// dealers by default, of which the dealer sees about half the talks and a quarter of the trades.
// Measured while the shown window fills (offscreen): the longest stall of the main thread (a
// 10 ms timer's longest gap; the target is 50 ms) and the heap the session takes. The baseline,
// in the same run against the same server: the dealing core alone, as the headless dealer holds
// the session (the target for the window's heap is 1.5 times the core's). Two noise floors come
// first: an idle event loop, and the same loop touching fresh memory (what the machine itself costs
// the heartbeat). With each run, every long gap names the heaviest event inside it, and the longest
// event in user mode shows the program's own longest piece of work apart from the machine's.
//
//     bench_window_logon [talks trades]
#include "seeded_server.h"

#include "diag/startup.h"

#include "core/manager.h"
#include "protocol/client.h"
#include "settings/settings.h"
#include "ui/blotter_view.h"
#include "ui/firms_view.h"
#include "ui/form_main.h"
#include "ui/form_main_pages.h"
#include "ui/trades_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <functional>
#include <map>

namespace {

constexpr int kFirms = 500;

// The sample configuration with firms added up to kFirms (no dealers: they only fill the contacts).
bool WriteConfig(const QString& aPath)
{
    QFile sample(QStringLiteral(KOVI_SERVER_SAMPLE_CONFIG));
    if (!sample.open(QIODevice::ReadOnly))
        return false;
    QJsonObject config = QJsonDocument::fromJson(sample.readAll()).object();
    QJsonObject files = config.value(QStringLiteral("files")).toObject();
    files.insert(QStringLiteral("folder"), QFileInfo(sample.fileName()).dir().absoluteFilePath(
                                                files.value(QStringLiteral("folder")).toString()));
    config.insert(QStringLiteral("files"), files);
    QJsonArray firms = config.value(QStringLiteral("firms")).toArray();
    for (int i = int(firms.size()); i < kFirms; ++i)
        firms.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0'))},
                                 {QStringLiteral("name"), QStringLiteral("Bank number %1").arg(i)},
                                 {QStringLiteral("shortName"), QStringLiteral("BANK%1").arg(i)}});
    config.insert(QStringLiteral("firms"), firms);
    QFile out(aPath);
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(config).toJson()) > 0 && out.flush();
}

// The longest handling of one incoming message, per command, and how many took over 50 ms: where
// a long stall comes from when the heartbeat sees one.
struct TFrameTimes {
    std::map<int, qint64> LongestMs;
    int Over50 = 0;

    void Watch(TKoviChatClient* aClient)
    {
        aClient->OnDataReceived = [this, handle = aClient->OnDataReceived](TKoviChatClient* sender,
                                                                            const TKoviChatFrame& frame) {
            QElapsedTimer timer;
            timer.start();
            handle(sender, frame);
            const qint64 ms = timer.elapsed();
            qint64& longest = LongestMs[frame.MsgType()];
            longest = std::max(longest, ms);
            Over50 += ms > 50 ? 1 : 0;
        };
    }
    QString Text() const
    {
        QStringList parts;
        for (const auto& [type, ms] : LongestMs)
            if (ms > 5)
                parts << QStringLiteral("%1 %2 ms").arg(CommandName(type)).arg(ms);
        return QStringLiteral("%1 messages over 50 ms; longest: %2")
            .arg(Over50)
            .arg(parts.isEmpty() ? QStringLiteral("none over 5 ms") : parts.join(QStringLiteral(", ")));
    }
};

// The main thread's own processor time, in ms: on a loaded machine a gap of the heartbeat may be
// time the thread waited for a processor, not work it did.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// The main thread's processor time in user mode, in ms: the program's own work. On this kind of
// virtual machine a page fault can take the host 100 ms to serve, and that time is counted as the
// thread's (system) processor time though the program did nothing.
double ThreadUserMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec) * 1000 + double(usage.ru_utime.tv_usec) / 1000;
}

// The longest single event the main thread handled (outermost only, and only one the heartbeat did
// not tick inside: a modal box's nested loop is many events, not one), and the heaviest event of the
// heartbeat's current interval, so that a long gap can say what filled it.
class TTimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (fDepth > 0)
            return QApplication::notify(receiver, event);
        ++fDepth;
        const double cpuBefore = ThreadCpuMs();
        const int ticksBefore = Ticks;
        const int type = event->type();
        const char* cls = receiver->metaObject()->className();
        struct TLeave {
            int& Depth;
            ~TLeave() { --Depth; }
        } leave{fDepth};
        const double userBefore = ThreadUserMs();
        const bool done = QApplication::notify(receiver, event);
        const double ms = ThreadCpuMs() - cpuBefore;
        const double userMs = ThreadUserMs() - userBefore;
        if (Ticks == ticksBefore) {
            const auto describe = [&] { return QStringLiteral("event %1 to %2").arg(type).arg(QString::fromLatin1(cls)); };
            if (ms > LongestMs) {
                LongestMs = ms;
                Longest = describe();
            }
            if (userMs > LongestUserMs) {
                LongestUserMs = userMs;
                LongestUser = describe();
            }
            if (ms > IntervalLongestMs) {
                IntervalLongestMs = ms;
                IntervalLongest = describe();
            }
        }
        return done;
    }
    // Called by the heartbeat: the interval that just ended, when it was long, is kept with its
    // heaviest event.
    void Tick(qint64 aGapMs)
    {
        ++Ticks;
        if (aGapMs > 50)
            LongGaps << QStringLiteral("%1 ms (heaviest: %2, %3 ms)")
                            .arg(aGapMs)
                            .arg(IntervalLongest.isEmpty() ? QStringLiteral("none") : IntervalLongest)
                            .arg(IntervalLongestMs, 0, 'f', 0);
        IntervalLongestMs = 0;
        IntervalLongest.clear();
    }
    double LongestMs = 0; // processor time
    QString Longest;
    double LongestUserMs = 0; // in user mode
    QString LongestUser;
    int Ticks = 0;
    double IntervalLongestMs = 0;
    QString IntervalLongest;
    QStringList LongGaps;

private:
    int fDepth = 0;
};

TTimedApplication* App() { return static_cast<TTimedApplication*>(QCoreApplication::instance()); }

struct TResult {
    TFrameTimes Frames;
    double LongestBusyMs = 0; // the heartbeat's longest gap in the main thread's processor time
    double LongestEventMs = 0;
    QString LongestEvent;
    double LongestUserEventMs = 0;
    QString LongestUserEvent;
    qint64 Ms = 0;
    qint64 LongestGapMs = 0;
    int GapsOver50 = 0;
    QStringList LongGaps; // the first few, with what filled them
    double HeapMiB = 0;
    size_t Trades = 0;
    size_t Talks = 0;
    int Firms = 0;
};

// Runs the event loop until `done`, with the 10 ms heartbeat watching the longest gap.
bool RunUntil(const std::function<bool()>& aDone, TResult& aResult)
{
    QElapsedTimer sinceTick;
    double cpuAtTick = ThreadCpuMs();
    App()->LongestMs = 0;
    App()->LongestUserMs = 0;
    App()->LongGaps.clear();
    QTimer heartbeat;
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.elapsed();
        aResult.LongestGapMs = std::max(aResult.LongestGapMs, gap);
        aResult.GapsOver50 += gap > 50 ? 1 : 0;
        sinceTick.restart();
        App()->Tick(gap);
        const double cpu = ThreadCpuMs();
        aResult.LongestBusyMs = std::max(aResult.LongestBusyMs, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (aDone())
            loop.quit();
    });
    QTimer::singleShot(900000, &loop, &QEventLoop::quit);
    QElapsedTimer elapsed;
    elapsed.start();
    sinceTick.start();
    heartbeat.start();
    check.start();
    loop.exec();
    aResult.Ms = elapsed.elapsed();
    aResult.LongestEventMs = App()->LongestMs;
    aResult.LongestEvent = App()->Longest;
    aResult.LongestUserEventMs = App()->LongestUserMs;
    aResult.LongestUserEvent = App()->LongestUser;
    aResult.LongGaps = App()->LongGaps.mid(0, 8);
    return aDone();
}

bool BodiesIn(const TKoviChatManager& aManager)
{
    return aManager.IsConnected() && !aManager.Trades().empty() && aManager.IsQueredTradesBodyListEmpty() &&
           aManager.IsQueredTalksBodyListEmpty();
}

void Disconnect(TKoviChatManager& aManager)
{
    aManager.Disconnect();
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (aManager.IsDisconnected())
            wait.quit();
    });
    poll.start(20);
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    wait.exec();
}

// The dealing core alone, as the headless dealer holds a session.
bool MeasureCore(int aUdpPort, TResult& aResult)
{
    const size_t before = HeapInUse();
    auto manager = std::make_unique<TKoviChatManager>();
    manager->OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
    aResult.Frames.Watch(manager->ChatClient());
    manager->DoConnect(QStringLiteral("127.0.0.1"), QString::number(aUdpPort), QStringLiteral("PETROV"),
                       QStringLiteral("petrov1"));
    if (!RunUntil([&] { return BodiesIn(*manager); }, aResult))
        return false;
    aResult.HeapMiB = double(HeapInUse() - before) / (1 << 20);
    aResult.Trades = manager->Trades().size();
    aResult.Talks = manager->FinishedTalks().size();
    aResult.Firms = manager->FirmsList().Count();
    Disconnect(*manager);
    return true;
}

// The program's main window, shown, logged on to the same server.
bool MeasureWindow(int aUdpPort, TResult& aResult)
{
    TKoviChatSettings settings;
    settings.GlobalOptions().SetDealingServer(QStringLiteral("127.0.0.1"));
    settings.GlobalOptions().SetDealingService(QString::number(aUdpPort));
    settings.SaveToFile(TKoviChatSettings::DefaultFileName());
    const size_t before = HeapInUse();
    auto form = std::make_unique<TMainForm>();
    form->resize(1400, 900);
    form->show();
    TKoviChatManager* manager = form->ChatManager();
    aResult.Frames.Watch(manager->ChatClient());
    // The password warning after the logon would hold the measurement in its box: it is dismissed.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    dismiss.start(100);
    manager->DoConnect(QStringLiteral("127.0.0.1"), QString::number(aUdpPort), QStringLiteral("PETROV"),
                       QStringLiteral("petrov1"));
    TTradesModel* trades = form->Pages()->Trades()->TradesModel();
    // Every trade shown: the last batch of rows closes at most 500 ms after the last body.
    if (!RunUntil(
            [&] { return BodiesIn(*manager) && trades->rowCount() >= int(manager->Trades().size()); },
                  aResult))
        return false;
    aResult.HeapMiB = double(HeapInUse() - before) / (1 << 20);
    aResult.Trades = size_t(trades->rowCount());
    aResult.Talks = size_t(form->Pages()->Blotter()->Model()->rowCount());
    aResult.Firms = form->Pages()->Firms()->Model()->rowCount();
    form->Events()->ClearObjectViews();
    Disconnect(*manager);
    return true;
}

// The event loop with nothing to do but the heartbeat: what the machine alone costs it (on a
// shared, loaded machine the thread waits for a processor now and then).
TResult MeasureIdle()
{
    TResult idle;
    QElapsedTimer since;
    since.start();
    RunUntil([&] { return since.elapsed() >= 3000; }, idle);
    return idle;
}

// Fresh memory, as much as the window's session takes, touched a mebibyte per turn of the event
// loop: how long the machine itself can take to hand a program new pages (a second noise floor;
// on a virtual machine whose host backs guest memory lazily one page fault can take 100 ms).
TResult MeasureFreshMemory(int aMiB)
{
    TResult fresh;
    std::vector<std::unique_ptr<char[]>> blocks;
    QTimer step;
    step.setInterval(0);
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (int(blocks.size()) >= aMiB)
            return;
        blocks.push_back(std::make_unique<char[]>(1 << 20));
        std::memset(blocks.back().get(), 1, 1 << 20);
    });
    step.start();
    RunUntil([&] { return int(blocks.size()) >= aMiB; }, fresh);
    return fresh;
}

void Print(const char* aName, const TResult& aResult)
{
    std::printf("%-22s %4d firms, %6zu talks, %7zu trades: filled in %6.2f s, longest stall %4lld ms "
                "(target <= 50: %s), heap %7.1f MiB\n",
                aName, aResult.Firms, aResult.Talks, aResult.Trades, double(aResult.Ms) / 1000,
                static_cast<long long>(aResult.LongestGapMs), aResult.LongestGapMs <= 50 ? "met" : "MISSED",
                aResult.HeapMiB);
    std::printf("    heartbeat gaps over 50 ms: %d\n", aResult.GapsOver50);
    for (const QString& gap : aResult.LongGaps)
        std::printf("        %s\n", qPrintable(gap));
    std::printf("    main thread busy at most %.0f ms between two heartbeats; longest event %.0f ms of processor time (%s)\n",
                aResult.LongestBusyMs, aResult.LongestEventMs,
                qPrintable(aResult.LongestEvent));
    std::printf("    the program's own work: longest event %.0f ms in user mode (%s)\n", aResult.LongestUserEventMs,
                qPrintable(aResult.LongestUserEvent));
    std::printf("    %s\n", qPrintable(aResult.Frames.Text()));
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("KOVI_COMMON_DATA_DIR", home.filePath(QStringLiteral("common")).toLocal8Bit());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    TTimedApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("KOVI Dealing"));
    const int talks = argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 40000;
    const int trades = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 400000;
    const QString config = home.filePath(QStringLiteral("config.json"));
    if (!WriteConfig(config)) {
        std::fprintf(stderr, "the configuration could not be written\n");
        return 1;
    }
    TSeededServer server;
    if (!server.Start(config, talks, trades))
        return 1;
    const TResult idle = MeasureIdle();
    const int freshMiB = 512;
    const TResult fresh = MeasureFreshMemory(freshMiB);
    TResult core;
    TResult window;
    if (!MeasureCore(server.UdpPort(), core) || !MeasureWindow(server.UdpPort(), window)) {
        std::fprintf(stderr, "the session did not fill\n");
        return 1;
    }
    std::printf("idle event loop (noise floor): longest gap %lld ms, gaps over 50 ms: %d in 3 s\n",
                static_cast<long long>(idle.LongestGapMs), idle.GapsOver50);
    std::printf("fresh memory (noise floor): %d MiB touched a MiB a turn in %.2f s, longest gap %lld ms, gaps over 50 ms: %d\n",
                freshMiB, double(fresh.Ms) / 1000, static_cast<long long>(fresh.LongestGapMs), fresh.GapsOver50);
    Print("dealing core (baseline)", core);
    Print("main window", window);
    const double memory = window.HeapMiB / std::max(core.HeapMiB, 0.1);
    std::printf("heap: window / core %.2f (target <= 1.5: %s); longest stall: window / core %.2f\n", memory,
                memory <= 1.5 ? "met" : "MISSED",
                double(window.LongestGapMs) / double(std::max<qint64>(core.LongestGapMs, 1)));
    return 0;
}
