// One idle pass of the main window's action rules (the update pump: session, talk, deal, phrase and
// the caption) with 200 running talks in the negotiations view and one of them current, against
// an empty pass of a pump with nothing to update and against the same window without talks, in
// the same run. A pass runs before every shortcut and whenever the event loop goes idle, so it has
// to stay well under a frame: the target is 2 ms a pass.
//
// The window is logged on to the local dealing server (the rules of a session that is not logged on
// stop early); the talks are placed by the manager itself (its call writer takes every call as
// written, so the server holds none) and then run, so the window's events fill its views as in a
// session.
#include "diag/startup.h"
#include "ratio_reporter.h"

#include "core/manager.h"
#include "core/talk.h"
#include "protocol/client.h"
#include "support/local_server.h"
#include "ui/datamodule.h"
#include "ui/form_main.h"
#include "ui/kit/action_update_pump.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTalks = 200;

TLocalServer* gServer = nullptr;

std::unique_ptr<TMainForm> Window(int aTalks)
{
    auto form = std::make_unique<TMainForm>();
    TKoviChatManager* manager = form->ChatManager();
    manager->OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
    manager->ChatClient()->SetTransportTimings(QuickLocalTimings());
    manager->DoConnect(QStringLiteral("127.0.0.1"), QString::number(gServer->UdpPort()), QStringLiteral("PETROV"),
                       QStringLiteral("petrov1"));
    QElapsedTimer wait;
    wait.start();
    while (!(manager->IsConnected() && manager->FirmsList().Count() > 0) && wait.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    manager->SetCallRequestWriter([](const TCMCall&, int32_t) { return true; });
    manager->SetTalkMessageWriter([](char, const QString&, int32_t, int32_t) { return true; });
    TKoviChatFirm* firm = manager->FindFirm(QStringLiteral("VOLGA"));
    TKoviChatTalk* current = nullptr;
    for (int i = 0; i < aTalks; ++i) {
        auto talk = std::make_unique<TKoviChatTalk>(manager, true);
        talk->SetCpFirm(firm);
        talk->SetSubject(QStringLiteral("USD/RUB %1").arg(i));
        TKoviChatTalk* raw = talk.get();
        manager->MakeCall(std::move(talk), i % 2 ? 0 : 1u << cfHardWord);
        raw->SetCallID(1000 + i);
        raw->SetState(tsTalk);
        manager->DoTalkChanged(raw, tnTalkRefine);
        if (i == aTalks / 2)
            current = raw;
    }
    form->SetCurrentTalk(current);
    QApplication::processEvents();
    return form;
}

void EmptyPass(benchmark::State& state)
{
    TActionUpdatePump pump;
    for (auto _ : state)
        pump.Update();
}

void WindowWithoutTalks(benchmark::State& state)
{
    std::unique_ptr<TMainForm> form = Window(0);
    for (auto _ : state)
        form->ActionPump()->Update();
    state.counters["connected"] = form->ChatManager()->IsConnected();
}

void WindowWith200Talks(benchmark::State& state)
{
    std::unique_ptr<TMainForm> form = Window(kTalks);
    for (auto _ : state)
        form->ActionPump()->Update();
    state.counters["talks"] = double(form->ChatManager()->ActiveTalks().size());
    state.counters["connected"] = form->ChatManager()->IsConnected();
}

BENCHMARK(EmptyPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(WindowWithoutTalks)->Unit(benchmark::kMicrosecond);
BENCHMARK(WindowWith200Talks)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    // The window reads and writes the user's store: a temporary home keeps the real one untouched.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("KOVI_COMMON_DATA_DIR", home.filePath(QStringLiteral("common")).toLocal8Bit());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    TChatDataModule module;
    module.SetUpdateServer(QString());
    TLocalServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "the local dealing server did not start: %s\n", qPrintable(server.ErrorText()));
        return 1;
    }
    gServer = &server;
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // 200 talks must cost little more than none: the rules read the current talk, not the list.
    reporter.PrintRatio("WindowWith200Talks", "WindowWithoutTalks", 1.5);
    const double pass = reporter.Time("WindowWith200Talks");
    const double empty = reporter.Time("EmptyPass");
    if (empty > 0)
        std::printf("ratio WindowWith200Talks / EmptyPass = %.0f\n", pass / empty);
    std::printf("time per pass with %d talks: %.1f us (target < 2000 us): %s\n", kTalks, pass,
                pass > 0 && pass < 2000 ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
