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
#include "ticket/dialog_edit_ticket.h"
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
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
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

    // The window active, the focus in the phrase box, as when the dealer types.
    void FocusPhrase()
    {
        Form->activateWindow();
        QApplication::setActiveWindow(Form.get());
        Phrase()->setFocus();
        ASSERT_TRUE(Phrase()->hasFocus());
    }
    // Types into the phrase box and sends with Enter.
    void Say(const QString& text)
    {
        FocusPhrase();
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

    // A talk with the robot that the dealer ends with END before anyone confirmed: the ticket
    // typed so far stays with the finished talk. `then` answers the windows after END's question.
    TKoviChatTalk* EndedUnconfirmedTalk(std::vector<TModalAnswer::TAnswer> then = {})
    {
        TKoviChatTalk* talk = CallTheRobot();
        if (!talk)
            return nullptr;
        FillTicket(QStringLiteral("92.5"));
        Answers.Then(TModalAnswer::Press(QStringLiteral("Yes"))); // the ticket is being edited: end?
        for (TModalAnswer::TAnswer& answer : then)
            Answers.Then(std::move(answer));
        Form->ActionPump()->Update();
        Action("EndTalkAction")->trigger();
        if (!TModalAnswer::WaitFor([&] { return talk->State() == tsIsFinished; }, 10000))
            return nullptr;
        // back at the window, as the dealer is once the question has gone
        Form->activateWindow();
        QApplication::setActiveWindow(Form.get());
        return talk;
    }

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
    FocusPhrase();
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
    EXPECT_EQ(theirs.ItemValue(tiSum1), QStringLiteral("1000000.00"));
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
    EXPECT_EQ(captured.ItemValue(tiSum1), QStringLiteral("1000000.00"));
    EXPECT_EQ(captured.ItemValue(tiRate), QStringLiteral("92.5"));
    EXPECT_TRUE(Server->Events().filter(QStringLiteral("trade")).size() > 0) << Server->Events().join('\n').toStdString();
}

// The robot's dealer takes over his keys (the robot would confirm at once), so the window's REVOKE
// meets a deal still open; then END asks, as the ticket is being dealt, and only Yes ends the talk.
TEST_F(TWindowDeal, RevokeWithdrawsTheConfirmationAndEndAsksFirst)
{
    LogOn();
    TKoviChatTalk* talk = CallTheRobot();
    ASSERT_NE(talk, nullptr);
    Robot->Robot.reset();
    FillTicket(QStringLiteral("92.5"));
    QToolButton* confirm = Button("ConfirmButton");
    Answers.Then(TModalAnswer::Press(QStringLiteral("Yes")));
    QTest::mouseClick(confirm, Qt::LeftButton);
    TKoviChatTalk* theirs = Robot->Talk();
    ASSERT_TRUE(TModalAnswer::WaitFor(
        [&] { return theirs->ConfirmationStatus().Contains(ctTheyAgreed) && Settled(talk); }, 10000));
    EXPECT_EQ(theirs->Ticket()->ItemValue(tiRate), QStringLiteral("92.5"));
    ASSERT_EQ(confirm->text(), QStringLiteral("REVOKE"));
    ASSERT_TRUE(confirm->isEnabled());

    Answers.Then(TModalAnswer::Press(QStringLiteral("Yes")));
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(Answers.Seen().back().Text, QStringLiteral("Revoke deal confirmation?"));
    ASSERT_TRUE(TModalAnswer::WaitFor(
        [&] { return !theirs->ConfirmationStatus().Contains(ctTheyAgreed) && Settled(talk); }, 10000));
    EXPECT_EQ(Robot->Items(titInUnConfirmation).size(), 1);
    EXPECT_FALSE(talk->ConfirmationStatus().Contains(ctWeAgreed));
    EXPECT_EQ(confirm->text(), QStringLiteral("CONFIRM DEAL"));

    QAction* end = Action("EndTalkAction");
    ASSERT_NE(end, nullptr);
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        Form->ActionPump()->Update();
        ASSERT_TRUE(end->isEnabled());
        const size_t seen = Answers.Seen().size();
        Answers.Then(TModalAnswer::Press(QLatin1String(answer)));
        end->trigger();
        ASSERT_EQ(Answers.Seen().size(), seen + 1);
        EXPECT_EQ(Answers.Seen().back().Text, QStringLiteral("The ticket is being edited. End the negotiations?"));
        const bool ends = QLatin1String(answer) == QLatin1String("Yes");
        EXPECT_EQ(TModalAnswer::WaitFor([&] { return theirs->State() == tsIsFinished; }, ends ? 10000 : 500), ends);
    }
    EXPECT_TRUE(TModalAnswer::WaitFor([&] { return talk->State() == tsIsFinished; }, 10000));
}

// The dealer asked to confirm; while the question is open the robot's side takes the word, moves
// the rate and confirms. The Yes given to the terms the dealer saw confirms nothing: the warning
// names the item that moved.
TEST_F(TWindowDeal, TermsChangedByTheRobotWhileTheDealerConfirmsAreNamedAndNothingIsSent)
{
    LogOn();
    TKoviChatTalk* talk = CallTheRobot();
    ASSERT_NE(talk, nullptr);
    FillTicket(QStringLiteral("92.5"));
    Action("TransmitAction")->trigger();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !Robot->Items(titInTicket).isEmpty(); }));
    ASSERT_TRUE(WaitForWord(talk)); // "These terms suit us. Please confirm."
    TKoviChatTalk* theirs = Robot->Talk();
    // the robot's answer acknowledged at its side too: its dealer may send again
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return theirs->CommandToConfirm().empty(); }));
    Robot->Robot.reset();
    const QString sum = theirs->Ticket()->ItemValue(tiSum1);

    bool changed = false;
    const size_t seen = Answers.Seen().size();
    Answers.Then([&](QWidget* box) {
        Robot->Manager.Interrupt(theirs);
        if (TModalAnswer::WaitFor(
                [&] { return theirs->HasWord() && theirs->CanSendMsg() && theirs->CommandToConfirm().empty(); },
                5000)) {
            theirs->Ticket()->SetItemValue(tiRate, QStringLiteral("92.6"));
            theirs->SetNotSentText(QStringLiteral("92.6 and done"));
            changed = Robot->Manager.SendChatText(theirs, sifConfirm) &&
                      TModalAnswer::WaitFor([&] { return talk->ConfirmationStatus().Contains(ctTheyAgreed); }, 5000);
        }
        TModalAnswer::Press(QStringLiteral("Yes"))(box);
    });
    Answers.Then(TModalAnswer::Press(QStringLiteral("Close")));
    QTest::mouseClick(Button("ConfirmButton"), Qt::LeftButton);
    ASSERT_TRUE(changed);
    ASSERT_EQ(Answers.Seen().size(), seen + 2);
    EXPECT_EQ(Answers.Seen()[seen].Text, QStringLiteral("Confirm the deal?"));
    EXPECT_EQ(Answers.Seen()[seen + 1].Title, QStringLiteral("Unable to confirm the deal"));
    EXPECT_TRUE(Answers.Seen()[seen + 1].Text.contains(QStringLiteral("RATE: 92.5 -> 92.6")))
        << Answers.Seen()[seen + 1].Text.toStdString();
    QTest::qWait(300);
    EXPECT_FALSE(talk->ConfirmationStatus().Contains(ctWeAgreed));
    EXPECT_TRUE(talk->CommandToConfirm().empty());
    EXPECT_FALSE(theirs->ConfirmationStatus().Contains(ctTheyAgreed));
    EXPECT_EQ(theirs->State(), tsTalk);

    // The panel shows the robot's terms; confirmed now, second, they are the deal.
    ASSERT_TRUE(Settled(talk));
    EXPECT_EQ(Panel()->TicketFrame()->findChild<QLineEdit*>(QStringLiteral("FxRateMaskEdit"))->text(),
              QStringLiteral("92.6"));
    Answers.Then(TModalAnswer::Press(QStringLiteral("Yes")));
    QTest::mouseClick(Button("ConfirmButton"), Qt::LeftButton);
    ASSERT_EQ(Answers.Seen().size(), seen + 3);
    EXPECT_EQ(Answers.Seen().back().Text, QStringLiteral("Confirm the deal?"));
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return theirs->State() == tsIsFinished; }, 10000));
    EXPECT_TRUE(talk->ConfirmationStatus().Contains(ctWeAgreed));
    EXPECT_EQ(theirs->Ticket()->ItemValue(tiSum1), sum);
    EXPECT_TRUE(Transcript().contains(QStringLiteral("#DEAL CONFIRMED#")));
}

// The dealer ends a talk unconfirmed; the finished talk offers its ticket at once: the dialog shows
// the talk's ticket and counterparty, OK captures it, the server's answer is shown and the trade
// arrives in the tickets view, tied to the talk. The offer is made once.
TEST_F(TWindowDeal, AFinishedTalkOffersItsTicketAndOkCapturesIt)
{
    OfferTickets = true;
    LogOn();
    const size_t before = Answers.Seen().size();
    QString title, firm, rate;
    bool okEnabled = false;
    const auto capture = [&](QWidget* modal) {
        auto* dialog = qobject_cast<TEditTicketDlg*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        title = dialog->windowTitle();
        firm = dialog->findChild<QComboBox*>(QStringLiteral("CpFirmShortList"))->currentText();
        rate = dialog->findChild<QLineEdit*>(QStringLiteral("FxRateMaskEdit"))->text();
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OkBtn"));
        dialog->UpdateControls();
        okEnabled = ok->isEnabled();
        QTest::mouseClick(ok, Qt::LeftButton);
        if (dialog->isVisible()) // a failed step never leaves the dialog waiting
            dialog->reject();
    };
    // the server's answer follows the dialog
    TKoviChatTalk* talk = EndedUnconfirmedTalk({capture, TModalAnswer::Press(QStringLiteral("Close"))});
    ASSERT_NE(talk, nullptr);

    TTradesModel* trades = Form->Pages()->Trades()->TradesModel();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return trades->rowCount() == 1 && Answers.Pending() == 0; }, 10000))
        << "answers pending: " << Answers.Pending();
    ASSERT_GE(Answers.Seen().size(), before + 3);
    EXPECT_EQ(Answers.Seen()[before + 1].ClassName, QStringLiteral("TEditTicketDlg"));
    EXPECT_EQ(title, QStringLiteral("Create Ticket (Call ID: %1)").arg(talk->TalkIDAsString()));
    EXPECT_EQ(firm, Firm("VOLGA")->ShortName());
    EXPECT_EQ(rate, QStringLiteral("92.5"));
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(Answers.Seen()[before + 2].ClassName, QStringLiteral("QMessageBox"));
    EXPECT_FALSE(Answers.Seen()[before + 2].Text.isEmpty());
    EXPECT_FALSE(talk->ProposeTrade());

    const TKoviChatTrade* trade = trades->TradeAt(0);
    EXPECT_EQ(trade->Status(), trExtracted);
    EXPECT_EQ(trade->TalkID(), talk->TalkID());
    EXPECT_EQ(trade->CpFirm(), Firm("VOLGA"));
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return trade->HasTicket(); }, 10000));
    EXPECT_EQ(trade->Ticket()->DealType(), dtFX);
    EXPECT_EQ(trade->Ticket()->ItemValue(tiRate), QStringLiteral("92.5"));

    // Coming back to the window later offers nothing again.
    QTest::qWait(200);
    Form->activateWindow();
    QApplication::setActiveWindow(Form.get());
    QTest::qWait(200);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// With the option for unconfirmed negotiations off, the finished talk offers nothing; its offer is
// used up all the same.
TEST_F(TWindowDeal, WithTheOptionOffAFinishedTalkOffersNoTicket)
{
    LogOn();
    // a dialog that opened all the same is closed, and seen
    TKoviChatTalk* talk = EndedUnconfirmedTalk({TModalAnswer::Reject()});
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !talk->ProposeTrade(); }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (const auto& seen : Answers.Seen())
        EXPECT_NE(seen.ClassName, QStringLiteral("TEditTicketDlg"));
    EXPECT_EQ(Form->Pages()->Trades()->TradesModel()->rowCount(), 0);
}

// A deal both sides confirmed is captured by itself; the window brought to the front before that
// trade is back offers no second, new ticket: the dialog that opens is the captured trade's.
TEST_F(TWindowDeal, AConfirmedDealOffersItsCapturedTradeNotASecondTicket)
{
    OfferTickets = true;
    LogOn();
    TKoviChatTalk* talk = CallTheRobot();
    ASSERT_NE(talk, nullptr);
    FillTicket(QStringLiteral("92.5"));
    Action("TransmitAction")->trigger();
    ASSERT_TRUE(WaitForWord(talk));
    QStringList titles;
    Answers.Then(TModalAnswer::Press(QStringLiteral("Yes"))); // Confirm the deal?
    const auto note = [&](QWidget* modal) {
        titles << modal->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
    Answers.Then(note).Then(note);
    // The window comes to the front the moment the talk ends, before the capture can be answered.
    TKoviChatManager* manager = Form->ChatManager();
    const TKoviChatManager::TTalkEvent callEnd = manager->OnCallEnd;
    manager->OnCallEnd = [this, talk, callEnd](TKoviChatManager* sender, TKoviChatTalk* ended) {
        callEnd(sender, ended);
        if (ended == talk && ended->State() == tsIsFinished) {
            Form->activateWindow();
            QApplication::setActiveWindow(Form.get());
            Form->ProposeTrade(ended);
        }
    };
    QTest::mouseClick(Button("ConfirmButton"), Qt::LeftButton);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return talk->State() == tsIsFinished; }, 10000));
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !titles.isEmpty(); }, 10000));
    QTest::qWait(300);
    ASSERT_EQ(titles.size(), 1) << titles.join(u'|').toStdString();
    TTradesModel* trades = Form->Pages()->Trades()->TradesModel();
    ASSERT_EQ(trades->rowCount(), 1);
    EXPECT_EQ(titles[0], QStringLiteral("Edit Ticket (Trade # %1)").arg(trades->TradeAt(0)->TradeNo()));
}

// A standard phrase with its own key, stored before the window starts: the key pressed in the
// phrase box types it, and its line break sends it to the robot.
TEST_F(TWindowDeal, AStandardPhraseGoesOutByItsKey)
{
    const QKeySequence key(Qt::CTRL | Qt::Key_F2);
    TTemplateList::Instance().Assign({{QStringLiteral("value spot please\r"), KeySequenceToShortCut(key)}});
    ASSERT_TRUE(TTemplateList::Instance().SaveToRegistry());
    TTemplateList::Instance().Assign({});
    LogOn();
    TKoviChatTalk* talk = CallTheRobot();
    ASSERT_NE(talk, nullptr);
    FocusPhrase();
    QTest::keyClick(Phrase(), Qt::Key_F2, Qt::ControlModifier);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !Robot->Items(titInText).isEmpty(); }))
        << Phrase()->toPlainText().toStdString();
    EXPECT_EQ(Robot->Items(titInText).back().toUpper(), QStringLiteral("VALUE SPOT PLEASE"));
}

// CONTACT with no firm focused opens the new-call dialog for the firms online; three are chosen
// from its list with the keys, and Enter calls them all: the server places three calls.
TEST_F(TWindowDeal, ContactCallsThreeFirmsChosenInTheNewCallDialog)
{
    LogOn();
    ASSERT_NE(AddPeer(false, "ORLOV", "orlov1"), nullptr);
    ASSERT_NE(AddPeer(false, "BROKER", "broker1"), nullptr);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Firm("URAL")->Online() && Firm("KOVI")->Online(); }, 10000));
    Form->Pages()->Talks()->View()->setFocus();
    QStringList chosen;
    const auto callThree = [&](QWidget* modal) {
        auto* dialog = qobject_cast<TNewCallDlg*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        QApplication::setActiveWindow(dialog);
        TCpFirmFrame* firms = dialog->CpFirmFrame();
        ASSERT_TRUE(firms->MultiMode());
        // The dealer types a part of the code; the list offers the matching firms, he takes the
        // first with the arrow key and Enter.
        QComboBox* list = firms->FirmComboBox();
        for (const char* code : {"VOLGA", "URAL", "KOVI"}) {
            list->setFocus();
            QTest::keyClicks(list->lineEdit(), QLatin1String(code));
            QAbstractItemView* offered = list->completer()->popup();
            ASSERT_TRUE(offered->isVisible()) << code;
            QTest::keyClick(offered, Qt::Key_Down);
            QTest::keyClick(offered, Qt::Key_Return);
            ASSERT_TRUE(TModalAnswer::WaitFor([&] { return list->lineEdit()->text().isEmpty(); }, 1000))
                << "the line is ready for the next code: " << list->lineEdit()->text().toStdString();
        }
        chosen = firms->CpFirmIds();
        dialog->Tpc()->setFocus();
        QTest::keyClicks(dialog->Tpc()->lineEdit(), "EUR/USD 5M");
        QTest::keyClick(dialog->Tpc()->lineEdit(), Qt::Key_Return);
    };
    Answers.Then([&](QWidget* modal) {
        callThree(modal);
        // a step that failed never leaves a modal window waiting for ever
        if (auto* open = qobject_cast<QDialog*>(modal); open && open->isVisible())
            open->reject();
    });
    QAction* contact = Action("ContactAction");
    ASSERT_NE(contact, nullptr);
    Form->ActionPump()->Update();
    ASSERT_TRUE(contact->isEnabled());
    contact->trigger();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Answers.Pending() == 0; }));
    EXPECT_EQ(chosen, (QStringList{"VOLGA", "URAL", "KOVI"}));
    const auto calls = [&] { return Server->Events().filter(QRegularExpression(QStringLiteral("^call conn="))); };
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return calls().size() == 3; }, 10000)) << calls().join('\n').toStdString();
    QStringList called;
    for (const QString& line : calls()) {
        EXPECT_TRUE(line.contains(QStringLiteral(R"(user="PETROV")"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral(R"(subject="EUR/USD 5M")"))) << line.toStdString();
        called << QRegularExpression(QStringLiteral(R"re(firm="(\w+)")re")).match(line).captured(1);
    }
    EXPECT_EQ(called, (QStringList{"VOLGA", "URAL", "KOVI"}));
    for (const auto& peer : Peers)
        EXPECT_TRUE(TModalAnswer::WaitFor([&] { return peer->Talk() != nullptr; }));
}

} // namespace
