// The window's way into the edit-ticket dialog without a server: a copy of a trade's ticket becomes
// a new ticket for the same counterparty; OK without a connection is said, never dropped in silence;
// Close sends nothing; the window closing under the open dialog takes it along without a crash; an
// offer that meets an open dialog is kept for later.
#include "core/firm.h"
#include "core/manager.h"
#include "core/talk.h"
#include "core/trade.h"
#include "protocol/data_bodies_trades.h"
#include "support/modal_answer.h"
#include "ticket/dialog_edit_ticket.h"
#include "ticket/ticket.h"
#include "ui/form_main_events.h"
#include "ui/ticket_dialog_runner.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct TBoxes : IMainWindowHost {
    QStringList Errors, Infos;
    void UpdateCaption() override {}
    void UpdateServerLabels() override {}
    bool IsActiveForm() const override { return true; }
    TKoviChatTalk* CurrentTalk() const override { return nullptr; }
    void RenderCurrentTalk() override {}
    void AppendTalkItem(const QString&, TTalkItemType, const QDateTime&) override {}
    void ReloadTicket() override {}
    void UpdateTicketFrameEnabled() override {}
    void FocusPhrase() override {}
    void ClearPhraseIfEqual(const QString&) override {}
    void PostProposeTrade() override {}
    void PostPasswordExpiry(int) override {}
    void PostInfo(const QString& text) override { Infos << text; }
    void PostError(const QString& text) override { Errors << text; }
    void SessionDisconnected() override {}
    void SignInChat() override {}
    void SetBusyCursor(bool) override {}
};

class TicketDialogRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = std::make_unique<QWidget>();
        Manager.FirmsList().Put(QStringLiteral("VOLGA"), 0,
                                std::make_unique<TKoviChatFirm>(&Manager, 0, QStringLiteral("VOLGA"),
                                                                QStringLiteral("VOLGACB"),
                                                                QStringLiteral("Volga Credit Bank")));
        Trade = Manager.FindOrAddTrade(7);
        TCMTradeTable record;
        record.TradeNo = 7;
        record.Status = 'F';
        record.CpFirmID = QStringLiteral("VOLGA");
        Trade->SetFromRecord(record, nullptr, Manager.FindFirm(QStringLiteral("VOLGA")));
        Trade->Ticket()->SetDealType(dtFX);
        Trade->Ticket()->SetItemValue(tiRate, QStringLiteral("92.5"));
        Runner = new TTicketDialogRunner(Window.get(), &Manager, &Boxes);
    }

    TKoviChatManager Manager;
    std::unique_ptr<QWidget> Window;
    TKoviChatTrade* Trade = nullptr;
    TTicketDialogRunner* Runner = nullptr;
    TBoxes Boxes;
    TModalAnswer Answers;
};

TEST_F(TicketDialogRunner, ACopyIsANewTicketAndOkWithoutConnectionIsSaid)
{
    QString title, firm;
    Answers.Then([&](QWidget* modal) {
        auto* dialog = qobject_cast<TEditTicketDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        firm = dialog->findChild<QComboBox*>(QStringLiteral("CpFirmShortList"))->currentText();
        dialog->UpdateControls();
        dialog->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    Runner->ShowTicketDialog(Trade->Ticket(), nullptr, Trade);
    EXPECT_EQ(title, QStringLiteral("Create Ticket")) << "a copy is not the confirmed trade";
    EXPECT_EQ(firm, QStringLiteral("VOLGACB"));
    EXPECT_EQ(Boxes.Errors, QStringList{QStringLiteral("The ticket was not sent: there is no connection to the "
                                                       "dealing server.")});
    EXPECT_TRUE(Boxes.Infos.isEmpty());
    EXPECT_FALSE(Runner->Busy());
}

TEST_F(TicketDialogRunner, CloseSendsNothingAndAClosingWindowTakesTheDialogAlong)
{
    Answers.Then(TModalAnswer::Reject());
    Runner->ShowTicketDialog(nullptr, nullptr, Trade);
    EXPECT_TRUE(Boxes.Errors.isEmpty());
    EXPECT_FALSE(Runner->Busy());

    Answers.Then([&](QWidget*) { Window.reset(); });
    Runner->ShowTicketDialog(nullptr, nullptr, Trade); // returns once the window has gone
    EXPECT_EQ(Window, nullptr);
    EXPECT_TRUE(Boxes.Errors.isEmpty());
}

// A talk's offer that meets another dialog still open is not used up: the next activation makes it.
TEST_F(TicketDialogRunner, AnOfferMetByAnOpenDialogWaitsForTheNextOne)
{
    auto owned = std::make_unique<TKoviChatTalk>(&Manager, true);
    TKoviChatTalk* talk = owned.get();
    Manager.MakeCall(std::move(owned), 0); // without a connection it ends at once: a finished talk
    ASSERT_EQ(Manager.FinishedTalks().size(), 1u);
    Answers.Then([&](QWidget* modal) {
        Runner->PostForTalk(talk);
        QTest::qWait(50);
        qobject_cast<QDialog*>(modal)->reject();
    });
    Answers.Then(TModalAnswer::Reject()); // a second dialog, had one opened
    Runner->ShowTicketDialog(nullptr, nullptr, Trade);
    QTest::qWait(100);
    EXPECT_EQ(Answers.Seen().size(), 1u);
    EXPECT_TRUE(talk->ProposeTrade());
}

} // namespace
