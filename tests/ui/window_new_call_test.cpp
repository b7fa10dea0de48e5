// Begin Negotiation from the main window's contacts, end to end: the program's window logged on to
// the local dealing server as Petrov, the practice robot dealing for Volga (Smirnov). The contacts
// actions work on the window's own contacts grid; the new-call dialog answers Enter and
// Shift+Enter, and the robot's side of the server reports the word mode of each call.
#include "session_fixture.h"

#include "dealer/robot.h"
#include "ui/actions_contacts.h"
#include "ui/dialog_new_call.h"
#include "ui/firms_view.h"
#include "ui/frame_cpfirm.h"
#include "ui/form_main_pages.h"
#include "ui/kit/history_combo_box.h"

#include <QAction>
#include <QTest>

namespace {

// Smirnov of Volga with the robot at the keys; the word mode of each call that rang.
struct TCalledRobot {
    TKoviChatManager Manager;
    TDealerRobot Robot{Manager, 120000};
    std::vector<bool> HardWord;

    TCalledRobot()
    {
        Manager.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
        Manager.OnIncomingCall = [this](TKoviChatManager*, TKoviChatTalk* talk) {
            HardWord.push_back(talk->HardWord());
            Robot.IncomingCall(talk);
        };
    }
    ~TCalledRobot() { Manager.Disconnect(); }
    bool LogOn(const TLocalServer& server)
    {
        Manager.ChatClient()->SetTransportTimings(QuickLocalTimings());
        Manager.DoConnect(QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()), "SMIRNOV", "smirnov1");
        return TModalAnswer::WaitFor([&] { return Manager.IsConnected() && Manager.FirmsList().Count() > 0; });
    }
};

class TWindowNewCall : public TClientSession {
protected:
    void TearDown() override
    {
        Robot.reset();
        TClientSession::TearDown();
    }
    std::unique_ptr<TCalledRobot> Robot;
};

TEST_F(TWindowNewCall, BeginNegotiationWithEnterAndShiftEnterPlacesHardAndSoftCalls)
{
    StartServer();
    Robot = std::make_unique<TCalledRobot>();
    ASSERT_TRUE(Robot->LogOn(*Server));
    LogOnAsPetrov();
    ShowMainForm();
    TKoviChatManager* manager = Form->ChatManager();
    ASSERT_TRUE(TModalAnswer::WaitFor(
        [&] { return Connected() && Answers.Pending() == 0 && manager->FindFirm("VOLGA") &&
                     manager->FindFirm("VOLGA")->Online(); },
        10000));
    TFirmsView* firms = Form->Pages()->Firms();
    TContactsActions actions(manager, firms, Form.get());
    ASSERT_TRUE(firms->FocusSourceRow(manager->FindFirm("VOLGA")->Index()));
    actions.Update();
    ASSERT_TRUE(actions.MakeCallAction()->isEnabled());

    const bool hardIsDefault = SettingsInstance().VisualOptions().HardWordTransmission();
    for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        SCOPED_TRACE(keys == Qt::NoModifier ? "Enter" : "Shift+Enter");
        const size_t before = Robot->HardWord.size();
        QString seenFirm;
        Answers.Then([&](QWidget* modal) {
            auto* dialog = qobject_cast<TNewCallDlg*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            seenFirm = dialog->CpFirmFrame()->CpFirmIds().value(0);
            dialog->Tpc()->setFocus();
            QTest::keyClicks(dialog->Tpc()->lineEdit(), "EUR/RUB");
            QTest::keyClick(dialog->Tpc()->lineEdit(), Qt::Key_Return, keys);
        });
        actions.MakeCallAction()->trigger();
        ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Robot->HardWord.size() > before; }, 10000));
        EXPECT_EQ(seenFirm, "VOLGA");
        EXPECT_EQ(Robot->HardWord.back(), (keys == Qt::NoModifier) == hardIsDefault);
        EXPECT_EQ(manager->ActiveTalks().back()->Subject(), "EUR/RUB");
    }
}

} // namespace
