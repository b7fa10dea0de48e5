// The session's life: the quit question, closing with a talk running (one question, the window
// closes by itself once disconnected, never inside the disconnect dialog), and the password box.
#include "../core/two_firms_fixture.h"

#include "ui/form_main_session.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

// The questions are recorded, the answers come from the fields, and CloseWindow notes whether a
// modal was open and what CloseRequested now returns.
struct TTestDialogs : ISessionDialogs {
    TKoviChatManager* Manager = nullptr;
    TSessionLife* Life = nullptr;
    QStringList Questions;
    // Answer goes to every yes/no question. ChangeNow answers the password box, and ChangeOk
    // answers the change dialog.
    bool Answer = true;
    bool ChangeNow = false;
    bool ChangeOk = false;
    int PasswordBoxes = 0;
    int ChangeDialogs = 0;
    int Closes = 0;
    bool ClosedInsideADialog = false;
    bool WindowClosed = false;

    bool AskYesNo(const QString& text) override
    {
        Questions << text;
        return Answer;
    }
    // A modal dialog that disconnects once the talks are over and closes when the session is down.
    void RunDisconnectDialog() override
    {
        // A real modal loop makes QApplication::activeModalWidget() non-null while the disconnect
        // runs, which lets CloseWindow detect a close from inside a dialog.
        QDialog dialog;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            // Disconnect is requested only while there are no talks and the manager is neither
            // disconnected nor disconnecting, so the 20 ms ticks do not repeat the request.
            if (Manager->GetActiveTalksCnt(false) == 0 && !Manager->IsDisconnected() &&
                Manager->State() != msDisconnecting)
                Manager->Disconnect();
            // The dialog closes by itself once the session is down; no button is pressed.
            if (Manager->IsDisconnected())
                dialog.accept();
        });
        poll.start(20);
        dialog.exec();
    }
    bool AskPasswordChange(int, const QString& text) override
    {
        ++PasswordBoxes;
        Questions << text;
        return ChangeNow;
    }
    bool RunChangePasswordDialog() override
    {
        ++ChangeDialogs;
        return ChangeOk;
    }
    void CloseWindow() override
    {
        ++Closes;
        // The close test expects no modal widget to be active at this moment.
        ClosedInsideADialog = QApplication::activeModalWidget() != nullptr;
        // CloseRequested is asked again from here. After the disconnect it is expected to allow
        // the close, and the close test waits on this flag.
        WindowClosed = Life->CloseRequested();
    }
};

struct SessionLife : TTwoFirms {
    TTestDialogs Dialogs;
    std::unique_ptr<TSessionLife> Life;

    void SetUp() override
    {
        TTwoFirms::SetUp();
        // The session life works on the first dealer's manager and uses the test dialogs for every
        // question.
        Life = std::make_unique<TSessionLife>(&Petrov.Manager, &Dialogs);
        Dialogs.Manager = &Petrov.Manager;
        Dialogs.Life = Life.get();
        // Feeding disconnects back to the session life is how a pending exit learns that the
        // window may now close.
        Petrov.Manager.OnConStateChanged = [this](TKoviChatManager* m) {
            if (m->IsDisconnected())
                Life->Disconnected();
        };
    }
    // The dealers log off after the session's life is gone.
    void TearDown() override { Petrov.Manager.OnConStateChanged = nullptr; }
};

} // namespace

TEST_F(SessionLife, TheQuitQuestionNamesTheActiveTalksRingingCallsIncluded)
{
    // With no talk running, the question is shown exactly as given.
    EXPECT_TRUE(Life->ConfirmQuit(QStringLiteral("Logout?")));
    EXPECT_EQ(Dialogs.Questions, QStringList{QStringLiteral("Logout?")});
    // Smirnov calls Petrov: the ringing call counts.
    auto talk = std::make_unique<TKoviChatTalk>(&Smirnov.Manager, true);
    talk->SetCpFirm(Smirnov.Manager.FindFirm("SEVB"));
    Smirnov.Manager.MakeCall(std::move(talk), 0);
    // The event loop is pumped for up to 5000 ms until the call rings on the other side. The
    // ringing call already counts as active.
    ASSERT_TRUE(PumpUntil([&] { return Petrov.Incoming != nullptr; }, 5000));
    Dialogs.Answer = false;
    // With Answer false, ConfirmQuit returns false. The count of active talks is put in front of
    // the given text.
    EXPECT_FALSE(Life->ConfirmQuit(QStringLiteral("Are you sure you want to quit?")));
    EXPECT_EQ(Dialogs.Questions.last(), QStringLiteral("There are active talks (1). Are you sure you want to quit?"));
}

TEST_F(SessionLife, ClosingWithATalkRunningAsksOnceAndClosesAfterTheDisconnect)
{
    // A talk has to be running before the close is requested.
    ASSERT_NE(Answered(), nullptr);
    // The first request is refused while the talk runs. It asks once and leaves an exit pending
    // until the disconnect is done.
    EXPECT_FALSE(Life->CloseRequested()) << "the session must end first";
    EXPECT_TRUE(Life->ExitPending());
    ASSERT_EQ(Dialogs.Questions.size(), 1);
    EXPECT_EQ(Dialogs.Questions[0], QStringLiteral("There are active talks (1). Are you sure you want to quit?"));
    // The window closes later, from the disconnect callback and outside the dialog.
    ASSERT_TRUE(PumpUntil([&] { return Dialogs.WindowClosed; }, 5000));
    EXPECT_TRUE(Petrov.Manager.IsDisconnected());
    EXPECT_EQ(Dialogs.Closes, 1);
    EXPECT_FALSE(Dialogs.ClosedInsideADialog);
    EXPECT_EQ(Dialogs.Questions.size(), 1) << "no second question";
}

TEST_F(SessionLife, ANoToTheQuestionKeepsTheSession)
{
    Dialogs.Answer = false;
    // The refused question keeps both the window and the connection, and no exit is left pending.
    EXPECT_FALSE(Life->CloseRequested());
    EXPECT_FALSE(Life->ExitPending());
    EXPECT_TRUE(Petrov.Manager.IsConnected());
}

TEST_F(SessionLife, AnExpiredPasswordRestartsTheSessionEvenAfterAChange)
{
    // LoginDlgFunc counts relogon attempts and returns false, so no logon dialog runs.
    int logons = 0;
    Petrov.Manager.LoginDlgFunc = [&](TKoviChatManager*) {
        ++logons;
        return false;
    };
    Dialogs.ChangeNow = true;
    Dialogs.ChangeOk = true;
    // A count of 0 days is treated as expired. The session has to restart even after a successful
    // change.
    Life->PasswordExpiryPrompt(0);
    EXPECT_EQ(Dialogs.Questions.last(), QStringLiteral("The password has expired. Only password change is available. "
                                                       "Set a new password and logon again."));
    EXPECT_EQ(Dialogs.ChangeDialogs, 1);
    // The relogon is queued rather than run inside PasswordExpiryPrompt, which is why the event
    // loop is pumped here.
    ASSERT_TRUE(PumpUntil([&] { return logons == 1; }, 5000)) << "logged on again from the queue";
    EXPECT_FALSE(Life->RelogonPending());
}

TEST_F(SessionLife, AnExpiringPasswordRestartsOnlyWhenTheChangeIsAbandoned)
{
    struct TCase {
        bool ChangeNow, ChangeOk, Restart;
    };
    // Declining the change and completing it both keep the session without a restart.
    for (const TCase c : {TCase{false, false, false}, TCase{true, true, false}}) {
        Dialogs.ChangeNow = c.ChangeNow;
        Dialogs.ChangeOk = c.ChangeOk;
        Life->PasswordExpiryPrompt(5);
        EXPECT_EQ(Life->RelogonPending(), c.Restart);
        EXPECT_TRUE(Petrov.Manager.IsConnected());
    }
    EXPECT_EQ(Dialogs.Questions.last(),
              QStringLiteral("The password is about to expire in 5 days. Set a new password please."));
    // A negative day count shows no box, so PasswordBoxes stays at the 2 from the loop's two
    // rounds.
    Life->PasswordExpiryPrompt(-1);
    EXPECT_EQ(Dialogs.PasswordBoxes, 2);

    Dialogs.ChangeNow = true;
    Dialogs.ChangeOk = false;
    // An abandoned change restarts the session, and the restart may already have run. That is why
    // either a pending relogon or a disconnected manager passes. The message uses the singular
    // "day" for 1.
    Life->PasswordExpiryPrompt(1);
    EXPECT_TRUE(Life->RelogonPending() || Petrov.Manager.IsDisconnected());
    EXPECT_EQ(Dialogs.Questions.last(),
              QStringLiteral("The password is about to expire in 1 day. Set a new password please."));
}
