// The ticket editor must never stall the window: switching the deal type and loading a full repo
// ticket are measured against creating the repo frame empty (the cost a first switch pays once).
#include "ratio_reporter.h"

#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

namespace {

// One repo ticket with most items set, several of them as slash-separated pairs, so a single
// SetTicket fills many controls.
const QString kFullRepo = QStringLiteral(
    R"({"DEAL":"REPO","SELL_BUY":"SELL","CURR":"RUB/USD","SUM1":"10000000.00","SUM2":"10098630.14",)"
    R"("DATE2":"2024-03-31","RATE":"12","BASE":"365","OUR_DETAILS":"40702810900000001234",)"
    R"("OUR_DETAILS2":"DEPO 77","THEIR_DETAILS":"30101810400000000225","THEIR_DETAILS2":"DEPO 12",)"
    R"("COMM1":"first","COMM2":"second","DEALDATE":"2024-03-01","SUPDATE":"2024-03-01/2024-03-31",)"
    R"("SECNAME":"SU26238RMFS4","QTY":"100000","ACCINT":"12.34/15.67","AMOUNT":"100","SCODE":"DVP/DVP",)"
    R"("CROSSRATE":"92.5/92.75","TERM":"30","WARRAN":"10","REINVEST":"Y","REVAL":"Y/Y","REVALLEVEL":"5/7",)"
    R"("PRIVATE_COMM":"note"})");

// A holder that lets every part be edited and requires nothing, so SetTicket takes the editable
// path; change notices are dropped.
class THolder final : public ITicketHolder {
public:
    void SetTicketIsChanging(bool) override {}
    bool IsTicketReadOnly() override { return false; }
    TConfirmationStatus GetConfirmationStatus() override { return {}; }
    bool GetHasWord() override { return true; }
    bool CanEditDetails() override { return true; }
    bool CanEditCpDetails() override { return true; }
    bool CanEditPrivateComment() override { return true; }
    bool IsDetails1Required() override { return false; }
};

// A host with no ticket, used only by CreateFrame.
class THost final : public ITicketFrameHost {
public:
    int GetInSetTicket() override { return 0; }
    TKoviChatTicket* GetTicket() override { return nullptr; }
    void FieldEditing() override {}
};

// setCurrentIndex alone does not emit activated, which Qt sends only on user choice, so the signal
// is emitted here to run the same handler a click would.
void ChooseDealType(TTicketFrame& frame, TDealType type)
{
    auto* box = frame.findChild<QComboBox*>(QStringLiteral("DealTypeComboBox"));
    box->setCurrentIndex(box->findData(int(type)));
    Q_EMIT box->activated(box->currentIndex());
}

void CreateRepoFrameEmpty(benchmark::State& state)
{
    // Registration is done before the loop, so only creation is timed.
    RegisterTicketFrames();
    THost host;
    for (auto _ : state) {
        TTicketBaseFrame* frame = TTicketBaseFrame::CreateFrame(nullptr, QStringLiteral("REPO"), &host);
        benchmark::DoNotOptimize(frame);
        // The frame has no parent, so it is deleted here; each iteration pays one full creation.
        delete frame;
    }
}

// FX to repo and back: each switch clears the frame left and fills the defaults of the new one.
void SwitchDealType(benchmark::State& state)
{
    TTicketFrame frame;
    frame.Init();
    TKoviChatTicket ticket(true);
    THolder holder;
    frame.SetTicket(&ticket, &holder);
    // Switching to repo and back before timing puts the repo frame's first creation outside the
    // loop, so the loop measures switches alone.
    ChooseDealType(frame, dtRepo);
    ChooseDealType(frame, dtFX);
    // The frame is on FX now, so the first timed switch goes to repo and later ones alternate.
    bool repo = true;
    for (auto _ : state) {
        ChooseDealType(frame, repo ? dtRepo : dtFX);
        repo = !repo;
    }
}

void SetTicketFullRepo(benchmark::State& state)
{
    TTicketFrame frame;
    frame.Init();
    TKoviChatTicket ticket(false);
    ticket.SetAsJson(kFullRepo);
    THolder holder;
    // A first SetTicket outside the loop pays any one-time setup; the loop then reloads the same
    // full ticket.
    frame.SetTicket(&ticket, &holder);
    for (auto _ : state)
        frame.SetTicket(&ticket, &holder);
}

} // namespace

BENCHMARK(CreateRepoFrameEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(SwitchDealType)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetTicketFullRepo)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Widgets need a platform plugin; offscreen is used unless the caller chose one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("SwitchDealType", "CreateRepoFrameEmpty", 1.0);
    reporter.PrintRatio("SetTicketFullRepo", "CreateRepoFrameEmpty", 1.0);
    benchmark::Shutdown();
    return 0;
}
