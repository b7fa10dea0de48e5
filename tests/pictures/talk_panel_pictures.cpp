// The talk panel on its own, larger than in the main window's picture: Petrov of SEVB negotiating
// with the practice robot of Volga over the local dealing server, a hard-word talk with the robot's
// answer in the transcript, his terms in the ticket and his next phrase typed in the box.
#include "picture_sink.h"

#include "core/manager.h"
#include "dealer/robot.h"
#include "protocol/client.h"
#include "support/local_server.h"
#include "support/modal_answer.h"
#include "ticket/ticket.h"
#include "ui/actions_talk.h"
#include "ui/phrase_input.h"
#include "ui/talk_panel.h"

namespace {

// The panel needs a toolbar window. These stubs do nothing, report no active command and no
// focused talk.
struct TNoToolbar : ITalkToolbarWindow {
    void Contact() override {}
    void PassAbbrKey() override {}
    void MoveToBlotter(TKoviChatTalk*) override {}
    void ShowPrintPreview() override {}
    bool AcceptCommandActive() override { return false; }
    void StartAcceptCommand() override {}
    void DisableCommandLine() override {}
    TKoviChatTalk* FocusedTalk() override { return nullptr; }
};

// Connects with quick local timings, accepts any session and waits for the connection and a firm
// list. Returns whether the wait succeeded.
bool LogOn(TKoviChatManager& aManager, const TLocalServer& aServer, const QString& aUser, const QString& aPassword)
{
    aManager.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
    aManager.ChatClient()->SetTransportTimings(QuickLocalTimings());
    aManager.DoConnect(QStringLiteral("127.0.0.1"), QString::number(aServer.UdpPort()), aUser, aPassword);
    return TModalAnswer::WaitFor([&] { return aManager.IsConnected() && aManager.FirmsList().Count() > 0; });
}

} // namespace

void RenderTalkPanelPictures(TPictureSink& sink)
{
    TLocalServer server;
    if (!server.Start())
        return;
    TKoviChatManager volga;
    TDealerRobot robot(volga, 600000);
    // The robot answers calls to the SMIRNOV manager. It is wired in before logon, so no incoming
    // call is missed.
    volga.OnIncomingCall = [&robot](TKoviChatManager*, TKoviChatTalk* talk) { robot.IncomingCall(talk); };
    TKoviChatManager petrov;
    // The PETROV account logs on only after SMIRNOV has succeeded.
    if (!LogOn(volga, server, QStringLiteral("SMIRNOV"), QStringLiteral("smirnov1")) ||
        !LogOn(petrov, server, QStringLiteral("PETROV"), QStringLiteral("petrov1")))
        return;

    TNoToolbar toolbar;
    TTalkPanel panel(&petrov, toolbar);
    panel.resize(1000, 560);
    panel.Localize();
    // Only items of the panel's own talk are shown. The newest item is at index count - 1. The
    // phrase box is cleared once its text matches the text not yet delivered.
    petrov.OnNewTalkItem = [&panel](TKoviChatManager*, TKoviChatTalk* talk) {
        if (talk != panel.Talk())
            return;
        TTalkItemType type;
        QDateTime when;
        const QString text = talk->GetTalkItem(talk->GetTalkItemsCount() - 1, type, when);
        panel.AppendTalkItem(text, type, when);
        panel.ClearPhraseIfEqual(talk->NotDeliveredText());
    };

    // MakeCall takes ownership of the talk. The raw pointer stays usable while the manager keeps
    // the talk.
    auto owned = std::make_unique<TKoviChatTalk>(&petrov, true);
    owned->SetCpFirm(petrov.FindFirm("VOLGA"));
    owned->SetSubject(QStringLiteral("USD/RUB"));
    TKoviChatTalk* talk = owned.get();
    petrov.MakeCall(std::move(owned), 1u << cfHardWord);
    TModalAnswer::WaitFor([&] { return talk->State() == tsTalk && talk->HasWord() && talk->CanSendMsg(); }, 10000);
    panel.SetTalk(talk);
    panel.show();
    // Sends the typed phrase and passes the word. The wait that follows holds until the robot's
    // answer gives it back.
    panel.SetPhraseText(QStringLiteral("GOOD MORNING, 1 MIO USD/RUB PLS"));
    panel.TalkActions()->Action(QStringLiteral("TransmitAction"))->trigger();
    TModalAnswer::WaitFor([&] { return talk->HasWord() && talk->CanSendMsg(); }, 10000);

    // The change flag is set before the ticket is edited. ReloadTicket then copies the edited
    // ticket into the panel.
    talk->SetTicketIsChanging(true);
    TKoviChatTicket& ticket = *talk->Ticket();
    ticket.SetDealType(dtFX);
    ticket.SetSellBuy(sbBuy);
    ticket.SetItemValue(tiCurrency, QStringLiteral("USD/RUB"));
    ticket.SetItemValue(tiSum1, QStringLiteral("1000000"));
    // The counter sum is 1000000 × 92.50 = 92500000.
    ticket.SetItemValue(tiSum1CC, QStringLiteral("92500000"));
    ticket.SetItemValue(tiRate, QStringLiteral("92.50"));
    panel.ReloadTicket();
    panel.SetPhraseText(QStringLiteral("I BUY 1 MIO AT 92.50"));
    // Refreshes the enabled state of the actions after the ticket and phrase changes.
    panel.UpdateActions();
    sink.Save(&panel, QStringLiteral("talk-panel"));

    // The talks are stopped and given up to 3000 ms to leave tsTalk. After that, the panel drops
    // the talk and the callback is cleared. The panel is destroyed before the manager, so a later
    // item must not reach the callback that captures it.
    petrov.StopTalks(true);
    TModalAnswer::WaitFor([&] { return talk->State() != tsTalk; }, 3000);
    panel.SetTalk(nullptr);
    petrov.OnNewTalkItem = nullptr;
    petrov.Disconnect();
    volga.Disconnect();
}
