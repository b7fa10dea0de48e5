// A deal from the program's window, end to end: the window logged on to the local dealing server as
// Petrov of SEVB, the practice robot dealing for Volga (Smirnov) in the same process. The window is
// driven only through its own controls, actions and keys; what it sent is checked where it
// arrives, at the robot's side or at the server.
#include "session_fixture.h"

#include "dealer/robot.h"
#include "../ticket/print_qstring.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket_date_edit.h"
#include "ticket/ticket_values.h"
#include "ticket/ticket.h"
#include "ui/dialog_new_call.h"
#include "ui/form_main_pages.h"
#include "ui/frame_cpfirm.h"
#include "ui/kit/history_combo_box.h"
#include "ui/phrase_input.h"
#include "ui/shortcut_code.h"
#include "ui/talk_panel.h"
#include "ui/talk_view.h"
#include "ui/talks_view.h"
#include "ui/template_list.h"
#include "ui/trades_model.h"
#include "ui/trades_view.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

namespace {

// A dealer of another firm; with the robot at his keys he answers and deals by himself, without it
// the test speaks for him.
struct TPeer {
    TKoviChatManager Manager;
    std::unique_ptr<TDealerRobot> Robot;
    std::vector<TKoviChatTalk*> Calls; // incoming, in the order they rang

    explicit TPeer(bool withRobot)
    {
        if (withRobot)
            Robot = std::make_unique<TDealerRobot>(Manager, 120000);
        Manager.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
        Manager.OnIncomingCall = [this](TKoviChatManager*, TKoviChatTalk* talk) {
            Calls.push_back(talk);
            if (Robot)
                Robot->IncomingCall(talk);
            else
                Manager.AcceptTalk(talk);
        };
    }
    ~TPeer() { Manager.Disconnect(); }
    bool LogOn(const TLocalServer& server, const QString& user, const QString& password)
    {
        Manager.ChatClient()->SetTransportTimings(QuickLocalTimings());
        Manager.DoConnect(QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()), user, password);
        return TModalAnswer::WaitFor([&] { return Manager.IsConnected() && Manager.FirmsList().Count() > 0; });
    }
    TKoviChatTalk* Talk() const { return Calls.empty() ? nullptr : Calls.back(); }
    // The texts of the talk's items of one type, in order.
    QStringList Items(TTalkItemType aType) const
    {
        QStringList texts;
        TKoviChatTalk* talk = Talk();
        for (int i = 0; talk && i < talk->GetTalkItemsCount(); ++i) {
            TTalkItemType type = titNone;
            QDateTime when;
            const QString text = talk->GetTalkItem(i, type, when);
            if (type == aType)
                texts << text;
        }
        return texts;
    }
};

class TWindowDeal : public TClientSession {
protected:
    void TearDown() override
    {
        Peers.clear();
        Robot = nullptr;
        TClientSession::TearDown();
    }

    // The robot (Smirnov) and the window (Petrov) logged on; the window active, as the dealer's is.
    void LogOn()
    {
        StartServer();
        Robot = AddPeer(true, "SMIRNOV", "smirnov1");
        ASSERT_NE(Robot, nullptr);
        LogOnAsPetrov();
        ShowMainForm();
        ASSERT_TRUE(TModalAnswer::WaitFor(
            [&] { return Connected() && Answers.Pending() == 0 && Firm("VOLGA") && Firm("VOLGA")->Online(); },
            10000));
        Form->activateWindow();
        QApplication::setActiveWindow(Form.get());
    }
    TPeer* AddPeer(bool withRobot, const char* user, const char* password)
    {
        Peers.push_back(std::make_unique<TPeer>(withRobot));
        return Peers.back()->LogOn(*Server, QLatin1String(user), QLatin1String(password)) ? Peers.back().get()
                                                                                          : nullptr;
    }
    TKoviChatFirm* Firm(const char* id) const { return Form->ChatManager()->FindFirm(QLatin1String(id)); }

    // Petrov calls Volga with the hard word; the robot answers and greets.
    TKoviChatTalk* CallTheRobot()
    {
        TKoviChatManager* manager = Form->ChatManager();
        auto talk = std::make_unique<TKoviChatTalk>(manager, true);
        talk->SetCpFirm(Firm("VOLGA"));
        talk->SetSubject(QStringLiteral("USD/RUB"));
        TKoviChatTalk* raw = talk.get();
        manager->MakeCall(std::move(talk), 1u << cfHardWord);
        if (!TModalAnswer::WaitFor([&] { return raw->State() == tsTalk && raw->HasWord() && Settled(raw); }, 10000))
            return nullptr;
        return raw;
    }
    // No command of the talk waits for its acknowledgement, and the window's actions follow.
    bool Settled(TKoviChatTalk* talk) const
    {
        if (!talk->CommandToConfirm().empty())
            return false;
        Form->ActionPump()->Update();
        return true;
    }
    bool WaitForWord(TKoviChatTalk* talk)
    {
        return TModalAnswer::WaitFor([&] { return talk->HasWord() && talk->CanSendMsg() && Settled(talk); }, 10000);
    }

    TTalkPanel* Panel() const { return Form->TalkPanel(); }
    TPhraseEdit* Phrase() const { return Panel()->PhraseEdit(); }
    QToolButton* Button(const char* name) const { return Panel()->findChild<QToolButton*>(QLatin1String(name)); }
    QAction* Action(const char* name) const { return Form->findChild<QAction*>(QLatin1String(name)); }
    QString Transcript() const { return Panel()->TalkView()->toPlainText(); }

    // Types into the phrase box and sends with Enter.
    void Say(const QString& text)
    {
        Phrase()->setFocus();
        QTest::keyClicks(Phrase(), text);
        QTest::keyClick(Phrase(), Qt::Key_Return);
    }
    // Chooses an entry of one of the ticket panel's lists with the arrow keys.
    void Choose(const char* name, int value)
    {
        auto* box = Panel()->TicketFrame()->findChild<QComboBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        ASSERT_TRUE(box->isEnabled()) << name;
        box->setFocus();
        const int target = box->findData(value);
        ASSERT_GE(target, 0) << name;
        while (box->currentIndex() != target)
            QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    // Types into one of the ticket panel's fields (a code list's edit line for a list).
    void Type(const char* name, const QString& text)
    {
        QWidget* field = Panel()->TicketFrame()->findChild<QWidget*>(QLatin1String(name));
        auto* box = qobject_cast<QComboBox*>(field);
        auto* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr) << name;
        ASSERT_TRUE(edit->isEnabled()) << name;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The dealer fills an FX ticket in the ticket panel: buys 1 million dollars for roubles, value
    // in two days, at the rate given.
    void FillTicket(const QString& rate)
    {
        Choose("DealTypeComboBox", dtFX);
        Choose("FxBuySellComboBox", sbBuy);
        Type("FxCurPairsComboBox", QStringLiteral("usd/rub"));
        Type("FxSumMaskEdit", QStringLiteral("1m"));
        Type("FxValDateEdit", ValueDate().toString(QStringLiteral("dd.MM.yyyy")));
        Type("FxRateMaskEdit", rate);
    }
    static QDate ValueDate() { return QDate::currentDate().addDays(2); }

    std::vector<std::unique_ptr<TPeer>> Peers;
    TPeer* Robot = nullptr;
};

TEST_F(TWindowDeal, APhraseTheTicketAndTheWordReachTheRobotAndTheConfirmedDealIsCaptured)
{
    LogOn();
    TKoviChatTalk* talk = CallTheRobot();
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(Form->CurrentTalk(), talk);
    EXPECT_TRUE(Transcript().contains(QStringLiteral("What can we do for you?"))) << Transcript().toStdString();

    // A phrase and Enter: it arrives at the robot's side, and the box empties once it is delivered.
    Say(QStringLiteral("1 mio usd please"));
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !Robot->Items(titInText).isEmpty() && Settled(talk); }));
    EXPECT_EQ(Robot->Items(titInText).back().toUpper(), QStringLiteral("1 MIO USD PLEASE"));
    EXPECT_TRUE(Phrase()->toPlainText().isEmpty());
    EXPECT_TRUE(talk->HasWord()) << "a phrase keeps the word";

    // The ticket typed into the ticket panel goes ahead of the word that TRANSMIT passes.
    FillTicket(QStringLiteral("92.5"));
    Phrase()->setFocus();
    QTest::keyClicks(Phrase(), QStringLiteral("my terms"));
    QAction* transmit = Action("TransmitAction");
    ASSERT_NE(transmit, nullptr);
    Form->ActionPump()->Update();
    ASSERT_TRUE(transmit->isEnabled());
    transmit->trigger();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !Robot->Items(titInGiveWord).isEmpty(); }));
    EXPECT_EQ(Robot->Items(titInGiveWord).back().toUpper(), QStringLiteral("MY TERMS"));
    const TKoviChatTicket& theirs = *Robot->Talk()->Ticket();
    EXPECT_EQ(theirs.DealType(), dtFX);
    EXPECT_EQ(theirs.ItemValue(tiSum1), QStringLiteral("1000000"));
    EXPECT_EQ(theirs.ItemValue(tiRate), QStringLiteral("92.5"));
    EXPECT_EQ(theirs.ItemValue(tiCurrency), QStringLiteral("USD/RUB"));
    EXPECT_EQ(theirs.ItemValue(tiDate1), TicketDateToText(ValueDate()));
    EXPECT_EQ(Robot->Items(titInTicket).size(), 1);

    // The robot takes the terms and hands the word back; CONFIRM DEAL asks, then the robot
    // confirms in turn and the deal is done.
    ASSERT_TRUE(WaitForWord(talk));
    EXPECT_TRUE(Transcript().contains(QStringLiteral("These terms suit us."))) << Transcript().toStdString();
    QToolButton* confirm = Button("ConfirmButton");
    ASSERT_EQ(confirm->text(), QStringLiteral("CONFIRM DEAL"));
    ASSERT_TRUE(confirm->isEnabled());
    Answers.Then(TModalAnswer::Press(QStringLiteral("Yes")));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_EQ(Answers.Seen().back().Text, QStringLiteral("Confirm the deal?"));
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Transcript().contains(QStringLiteral("#DEAL CONFIRMED#")); }, 10000))
        << Transcript().toStdString();
    EXPECT_EQ(Robot->Items(titInConfirmation).size(), 1);

    // The captured deal is a row of the tickets grid, with the terms typed, known to the server.
    TTradesModel* trades = Form->Pages()->Trades()->TradesModel();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return trades->rowCount() == 1 && trades->TradeAt(0)->HasTicket(); }, 10000));
    const TKoviChatTicket& captured = *trades->TradeAt(0)->Ticket();
    EXPECT_EQ(captured.DealType(), dtFX);
    EXPECT_EQ(captured.SellBuy(), sbBuy);
    EXPECT_EQ(captured.ItemValue(tiSum1), QStringLiteral("1000000"));
    EXPECT_EQ(captured.ItemValue(tiRate), QStringLiteral("92.5"));
    EXPECT_TRUE(Server->Events().filter(QStringLiteral("trade")).size() > 0) << Server->Events().join('\n').toStdString();
}

} // namespace
