// The main window at work: logged on to the local dealing server as Petrov of SEVB, a talk with
// the practice robot of Volga in progress (the robot's greeting, the dealer's terms in the ticket),
// a call from another firm ringing, and a finished deal in the blotter.
#include "picture_sink.h"
#include "petrov_logon.h"

#include "core/manager.h"
#include "dealer/robot.h"
#include "i18n/localize.h"
#include "protocol/client.h"
#include "settings/alerts.h"
#include "settings/settings.h"
#include "support/local_server.h"
#include "support/modal_answer.h"
#include "ticket/ticket.h"
#include "ui/datamodule.h"
#include "ui/dialog_logon.h"
#include "ui/form_main.h"
#include "ui/kit/password_edit.h"

#include <QPushButton>
#include <QTest>

namespace {

struct TSilentSink : ISoundSink {
    TPlayResult Play(const QString&) override { return psStarted; }
    void PlaySystemDefault() override {}
};

// A dealer of another firm, logged on in the same process.
struct TOtherDealer {
    TKoviChatManager Manager;
    std::unique_ptr<TDealerRobot> Robot;

    bool LogOn(const TLocalServer& server, const QString& user, const QString& password, bool robot)
    {
        Manager.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
        if (robot) {
            Robot = std::make_unique<TDealerRobot>(Manager, 600000);
            Manager.OnIncomingCall = [this](TKoviChatManager*, TKoviChatTalk* talk) { Robot->IncomingCall(talk); };
        }
        Manager.ChatClient()->SetTransportTimings(QuickLocalTimings());
        Manager.DoConnect(QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()), user, password);
        return TModalAnswer::WaitFor([&] { return Manager.IsConnected() && Manager.FirmsList().Count() > 0; });
    }
    ~TOtherDealer() { Manager.Disconnect(); }
};

TKoviChatTalk* Call(TKoviChatManager& aFrom, const char* aFirm, const QString& aSubject, bool aHard)
{
    auto talk = std::make_unique<TKoviChatTalk>(&aFrom, true);
    talk->SetCpFirm(aFrom.FindFirm(aFirm));
    talk->SetSubject(aSubject);
    TKoviChatTalk* raw = talk.get();
    aFrom.MakeCall(std::move(talk), aHard ? 1u << cfHardWord : 0u);
    return raw;
}

void SetTerms(TKoviChatTalk& aTalk, const QString& aSum, const QString& aRate)
{
    aTalk.SetTicketIsChanging(true);
    TKoviChatTicket& ticket = *aTalk.Ticket();
    ticket.SetDealType(dtFX);
    ticket.SetSellBuy(sbBuy);
    ticket.SetItemValue(tiCurrency, QStringLiteral("USD"));
    ticket.SetItemValue(tiSum1, aSum);
    ticket.SetItemValue(tiRate, aRate);
}

void MainWindowAtWork(TPictureSink& sink)
{
    TLocalServer server;
    if (!server.Start())
        return;
    TOtherDealer volga;
    TOtherDealer other;
    if (!volga.LogOn(server, QStringLiteral("SMIRNOV"), QStringLiteral("smirnov1"), true))
        return;
    SaveDealerSettings(server.UdpPort(), sink.Language());

    TMainForm form;
    TSilentSink silent;
    form.Alerts()->SetSoundSink(&silent);
    form.ChatManager()->ChatClient()->SetTransportTimings(QuickLocalTimings());
    form.resize(1400, 860);
    TModalAnswer answers;
    AnswerPetrovLogon(answers);
    form.show();
    TKoviChatManager* manager = form.ChatManager();
    if (!TModalAnswer::WaitFor([&] { return manager->IsConnected() && answers.Pending() == 0; }, 10000))
        return;

    // A deal done earlier: in the blotter, with its captured ticket.
    TKoviChatTalk* done = Call(*manager, "VOLGA", QStringLiteral("EUR/RUB"), true);
    TModalAnswer::WaitFor([&] { return done->State() == tsTalk && done->HasWord(); }, 10000);
    SetTerms(*done, QStringLiteral("500000"), QStringLiteral("98.10"));
    done->SetNotSentText(QStringLiteral("my terms"));
    manager->SendChatText(done, sifGiveWord);
    TModalAnswer::WaitFor([&] { return done->HasWord() && done->CanSendMsg(); }, 10000);
    done->SetNotSentText(QStringLiteral("done"));
    manager->SendChatText(done, sifConfirm);
    TModalAnswer::WaitFor([&] { return done->State() == tsIsFinished; }, 10000);
    form.MoveToBlotter(done);

    // The talk in progress: the robot greeted, the dealer's terms are in the ticket.
    TKoviChatTalk* talk = Call(*manager, "VOLGA", QStringLiteral("USD/RUB"), true);
    TModalAnswer::WaitFor([&] { return talk->State() == tsTalk && talk->HasWord(); }, 10000);
    talk->SetNotSentText(QStringLiteral("Good morning, 1 mio USD/RUB please"));
    manager->SendChatText(talk, sifGiveWord);
    TModalAnswer::WaitFor([&] { return talk->HasWord() && talk->CanSendMsg(); }, 10000);
    SetTerms(*talk, QStringLiteral("1000000"), QStringLiteral("92.50"));
    form.ReloadTicket();

    // And a call ringing from another firm.
    if (other.LogOn(server, QStringLiteral("ORLOV"), QStringLiteral("orlov1"), false)) {
        Call(other.Manager, "SEVB", QStringLiteral("RUB depo 1W"), false);
        TModalAnswer::WaitFor([&] { return manager->ActiveTalks().size() >= 2; }, 5000);
    }
    form.SetCurrentTalk(talk);
    QTest::qWait(300);
    sink.Save(&form, QStringLiteral("main-window-talk"));
    // Other window widths on request, to check that headers and toolbars fit:
    // KOVI_MAIN_WINDOW_WIDTHS="1000 1300 1920" writes main-window-talk-<width>-<language>.png.
    const QStringList widths = qEnvironmentVariable("KOVI_MAIN_WINDOW_WIDTHS").split(u' ', Qt::SkipEmptyParts);
    for (const QString& width : widths) {
        if (width.toInt() <= 0)
            continue;
        form.resize(width.toInt(), 860);
        QTest::qWait(200);
        sink.Save(&form, QStringLiteral("main-window-talk-%1").arg(width));
    }
    manager->StopTalks(true);
    QTest::qWait(200);
    manager->Disconnect();
}

} // namespace

void RenderMainFormPictures(TPictureSink& sink)
{
    TChatDataModule module;
    module.SetUpdateServer(QString());
    module.SetUrlOpener([](const QUrl&) { return true; });
    MainWindowAtWork(sink);
}
