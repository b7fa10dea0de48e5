// The main window's grids driven by the manager over the local server: Smirnov works at the
// window, Petrov of SEVB calls him. Logon fills the contacts; a call rings with its letter, sound
// and corner window, and Accept there starts the talk; the confirmed deal is captured and shows in
// the blotter and the tickets view.
#include "../core/two_firms_fixture.h"

#include "settings/alert_window.h"
#include "settings/alerts.h"
#include "settings/settings.h"
#include "ticket/ticket.h"
#include "ui/blotter_view.h"
#include "ui/firms_view.h"
#include "ui/form_main_events.h"
#include "ui/talks_view.h"
#include "ui/trades_view.h"

#include <QPushButton>
#include <QTest>

namespace {

// Records each path instead of playing it, and reports psStarted so the alert code goes on as if
// the sound had started.
struct TRecordingSink : ISoundSink {
    QStringList Played;
    TPlayResult Play(const QString& aPath) override
    {
        Played << aPath;
        return psStarted;
    }
    void PlaySystemDefault() override {}
};

// Records what the window code asks of the host into the lists. No test here sets Current, so
// CurrentTalk stays null.
struct TTestHost : IMainWindowHost {
    TKoviChatTalk* Current = nullptr;
    QStringList Calls;
    QStringList Errors;
    QStringList Infos;
    int Captions = 0;
    void UpdateCaption() override { ++Captions; }
    void UpdateServerLabels() override {}
    bool IsActiveForm() const override { return true; }
    TKoviChatTalk* CurrentTalk() const override { return Current; }
    void RenderCurrentTalk() override { Calls << QStringLiteral("render"); }
    void AppendTalkItem(const QString& text, TTalkItemType, const QDateTime&) override { Calls << text; }
    void ReloadTicket() override { Calls << QStringLiteral("ticket"); }
    void UpdateTicketFrameEnabled() override {}
    void FocusPhrase() override {}
    void ClearPhraseIfEqual(const QString&) override {}
    void PostProposeTrade() override { Calls << QStringLiteral("propose"); }
    void PostPasswordExpiry(int days) override { Calls << QStringLiteral("expiry %1").arg(days); }
    void PostInfo(const QString& text) override { Infos << text; }
    void PostError(const QString& text) override { Errors << text; }
    void SessionDisconnected() override { Calls << QStringLiteral("disconnected"); }
    void SignInChat() override {}
    void SetBusyCursor(bool) override {}
};

// Members are built in declaration order, so fAlerts and fEvents must come after the objects whose
// addresses they take. They are destroyed in reverse, so fEvents goes first.
class MainWindowGrids : public testing::Test {
protected:
    TLocalServer fServer;
    TDealer fPetrov;
    TKoviChatManager fManager; // Smirnov's, at the window
    TTestHost fHost;
    TFirmsView fFirms;
    TTalksView fTalks;
    TBlotterView fBlotter;
    TTradesView fTrades;
    TRecordingSink fSink;
    TAlertWindowManager fWindows;
    TAlertManager fAlerts{&fManager, nullptr};
    TMainFormEvents fEvents{&fManager, &fHost, &fFirms, &fTalks, &fBlotter, &fTrades, &fAlerts};

    void SetUp() override
    {
        // Each test starts from reset notification settings, whatever an earlier test changed.
        SettingsInstance().Notifications().Reset();
        // Alerts go to the recording sink and to the corner-window manager, and that manager is
        // pointed back at the alerts.
        fAlerts.SetSoundSink(&fSink);
        fAlerts.SetDisplay(&fWindows);
        fWindows.SetAlertManager(&fAlerts);
        ASSERT_TRUE(fServer.Start());
        // Petrov is logged on before Smirnov connects, so SEVB can be shown online on the window.
        ASSERT_TRUE(fPetrov.LogOn(fServer, "PETROV", "petrov1"));
        fManager.ChatClient()->SetTransportTimings(QuickLocalTimings());
        fManager.DoConnect(QStringLiteral("127.0.0.1"), QString::number(fServer.UdpPort()), "SMIRNOV", "smirnov1");
        // Waits up to 5000 ms until Smirnov is connected and the contacts grid has rows.
        ASSERT_TRUE(PumpUntil([&] { return fManager.IsConnected() && fFirms.FirmsModel()->rowCount() > 0; }, 5000));
        fTalks.show();
    }
    void TearDown() override
    {
        fEvents.ClearObjectViews();
        fManager.Disconnect();
    }

    // Petrov calls Volga; it rings at the window.
    TKoviChatTalk* Call()
    {
        // The talk belongs to Petrov's manager. The raw pointer is kept before ownership moves in
        // MakeCall.
        auto talk = std::make_unique<TKoviChatTalk>(&fPetrov.Manager, true);
        talk->SetCpFirm(fPetrov.Manager.FindFirm("VOLGA"));
        talk->SetSubject("USD/RUB");
        TKoviChatTalk* raw = talk.get();
        fPetrov.Manager.MakeCall(std::move(talk), 0);
        // Ready once a row rings at the window and Petrov's side has a call ID above 0. On timeout
        // it returns null, so each test must check for null.
        if (!PumpUntil([&] { return fTalks.TalksModel()->rowCount() > 0 && raw->CallID() > 0; }, 5000))
            return nullptr;
        return raw;
    }
    // Smirnov's side of the call, taken from the first row of the talks grid.
    TKoviChatTalk* Mine() const { return fEvents.ResolveTalk(fTalks.TalksModel()->TalkAt(0)); }
};

} // namespace

TEST_F(MainWindowGrids, LogonFillsTheContactsWithTheOwnFirmMarked)
{
    TFirmsModel* firms = fFirms.FirmsModel();
    // Each grid row must hold the firm at the same index in the manager's list, and exactly one
    // row, VOLGA, is marked as the own firm.
    ASSERT_EQ(firms->rowCount(), fManager.FirmsList().Count());
    int own = 0;
    for (int i = 0; i < firms->rowCount(); ++i) {
        const TFirmRow* row = firms->Row(i);
        EXPECT_EQ(row->FirmID, fManager.FirmsList().Find(i)->FirmID());
        own += row->OwnFirm;
        if (row->OwnFirm) {
            EXPECT_EQ(row->FirmID, QStringLiteral("VOLGA"));
        }
    }
    EXPECT_EQ(own, 1);
    EXPECT_GT(fHost.Captions, 0);
    EXPECT_TRUE(fEvents.SessionOpened());
    // Petrov is logged on: SEVB shows online.
    const int sevb = fManager.FindFirm("SEVB")->Index();
    EXPECT_TRUE(PumpUntil([&] { return firms->Row(sevb)->Online; }, 5000));
}

TEST_F(MainWindowGrids, ACallRingsWithItsLetterAndAcceptInTheCornerWindowStartsTheTalk)
{
    TKoviChatTalk* theirs = Call();
    ASSERT_NE(theirs, nullptr);
    TTalksModel* talks = fTalks.TalksModel();
    // The ringing row shows the letter before its text and offers answer and hang-up; one sound is
    // played and one corner window is open.
    EXPECT_EQ(talks->Row(0)->LastPhrase, QStringLiteral("[A] Incoming call"));
    EXPECT_EQ(talks->Row(0)->Buttons, tbAnswerHangUp);
    EXPECT_EQ(fTalks.FocusedSourceRow(), 0);
    EXPECT_EQ(fSink.Played, QStringList{QStringLiteral(":/sounds/INCOMINGCALL_SND.wav")});
    ASSERT_EQ(fWindows.Windows().size(), 1);

    QTest::mouseClick(fWindows.Windows().first()->findChild<QPushButton*>(QStringLiteral("AcceptButton")),
                      Qt::LeftButton);
    // Both sides must reach the talk state; the corner window then closes.
    ASSERT_TRUE(PumpUntil([&] { return theirs->State() == tsTalk && talks->Row(0)->State == tsTalk; }, 5000));
    EXPECT_TRUE(fWindows.Windows().isEmpty());
    // Either button set is accepted, so the test does not depend on which side has the word.
    EXPECT_TRUE(talks->Row(0)->Buttons == tbHangUpSend || talks->Row(0)->Buttons == tbHangUpRecv);
    // The answered call is numbered and has its blotter row.
    ASSERT_TRUE(PumpUntil([&] { fEvents.FlushBatches(); return fBlotter.BlotterModel()->rowCount() == 1; }, 5000));
    EXPECT_EQ(fBlotter.BlotterModel()->TalkAt(0), Mine());
}

TEST_F(MainWindowGrids, AConfirmedDealIsCapturedAndFollowedInTheBlotterAndTickets)
{
    TKoviChatTalk* theirs = Call();
    ASSERT_NE(theirs, nullptr);
    TKoviChatTalk* mine = Mine();
    ASSERT_NE(mine, nullptr);
    fManager.AcceptTalk(mine);
    // Smirnov has the word, and Petrov is talking and able to send.
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord() && theirs->State() == tsTalk && theirs->CanSendMsg(); }, 5000));
    // Puts the text in the talk's unsent field and sends it with the given kind; returns what
    // SendChatText returns.
    const auto say = [](TKoviChatManager& m, TKoviChatTalk* t, TChatTextType kind, const char* text) {
        t->SetNotSentText(QString::fromLatin1(text));
        return m.SendChatText(t, kind);
    };
    // Neither side is waiting on a command to confirm. Each step below waits for this before the
    // next send, so the sends do not overlap.
    const auto settled = [&] { return mine->CommandToConfirm().empty() && theirs->CommandToConfirm().empty(); };
    ASSERT_TRUE(say(fManager, mine, sifGiveWord, "your terms?"));
    ASSERT_TRUE(PumpUntil([&] { return theirs->HasWord() && settled(); }, 5000));
    TKoviChatTicket& ticket = *theirs->Ticket();
    // Petrov's ticket: buy USD 1000000 at 92.5. He sends it with the word, Smirnov confirms, then
    // Petrov confirms, which finishes Smirnov's talk.
    ticket.SetDealType(dtFX);
    ticket.SetSellBuy(sbBuy);
    ticket.SetItemValue(tiCurrency, "USD");
    ticket.SetItemValue(tiSum1, "1000000");
    ticket.SetItemValue(tiRate, "92.5");
    ASSERT_TRUE(say(fPetrov.Manager, theirs, sifGiveWord, "buy 1 mio"));
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord() && settled(); }, 5000));
    ASSERT_TRUE(say(fManager, mine, sifConfirm, "agreed"));
    ASSERT_TRUE(PumpUntil([&] { return theirs->HasWord() && settled(); }, 5000));
    ASSERT_TRUE(say(fPetrov.Manager, theirs, sifConfirm, "done"));
    ASSERT_TRUE(PumpUntil([&] { return mine->State() == tsIsFinished; }, 5000));

    // The window captured the deal by itself; it comes back as a trade with Smirnov's ticket.
    TTradesModel* trades = fTrades.TradesModel();
    // The trade row also arrives through batches and is flushed each round.
    ASSERT_TRUE(PumpUntil([&] { fEvents.FlushBatches(); return trades->rowCount() == 1; }, 5000));
    EXPECT_TRUE(fEvents.CaptureErrors().isEmpty());
    EXPECT_EQ(trades->index(0, tcStatus).data().toString(), QStringLiteral("Extracted"));
    EXPECT_EQ(trades->index(0, tcTalkNo).data().toString(), mine->TalkIDAsString());
    const int sellBuy = trades->ColumnOf(QStringLiteral("TradesViewSellBuyColumn"));
    // Smirnov's trade shows Sell, because his side is the opposite of Petrov's buy.
    EXPECT_EQ(trades->index(0, sellBuy).data().toString(), TKoviChatTicket::GetSellBuyVal(dtFX, sbSell));

    TBlotterModel* blotter = fBlotter.BlotterModel();
    ASSERT_TRUE(PumpUntil([&] {
        fEvents.FlushBatches();
        // Both the talk state and the trade count arrive later than the row itself, so both are
        // polled.
        return blotter->rowCount() == 1 && blotter->index(0, bcTalkState).data().toString() == QStringLiteral("Deal") &&
               blotter->index(0, bcTrades).data().toString() == QStringLiteral("1");
    }, 5000));
    // The finished talk's row now offers only moving it to the blotter.
    EXPECT_EQ(fTalks.TalksModel()->Row(0)->Buttons, tbMoveToBlotter);
}
