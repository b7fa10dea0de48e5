// The change-password rules and dialog, and the disconnect dialog waiting for a talk.
#include "session_fixture.h"

#include "ui/dialog_change_password.h"
#include "ui/dialog_disconnect.h"
#include "ui/password_rules.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

namespace {

// The rows are checked in order against one CheckNewPassword call each. Several rows pass the
// earlier checks and fail only a later one: "Paaass12" has three classes and eight characters, so
// only the run of three "a" is left to report. Reordering the checks inside CheckNewPassword would
// change which rule such rows get.
TEST(PasswordRules, CheckedInTheirOrder)
{
    // The passwords are UTF-32 literals, so characters above U+FFFF can be written directly.
    struct {
        const char32_t* current;
        const char32_t* fresh;
        const char32_t* repeated; // null: the same as fresh
        TPasswordRule rule;
    } const cases[] = {
        {U"Secret12", U"Secret12", nullptr, prRepeat},
        {U"old", U"Has space1", nullptr, prBadChars},
        {U"old", U"No\u00A0break1", nullptr, prBadChars},       // a no-break space is a separator
        {U"old", U"Equal=sign1", nullptr, prBadChars},
        {U"old", U"Hash#sign1", nullptr, prBadChars},
        {U"old", U"Semi;colon1", nullptr, prBadChars},
        {U"old", U"Tab\tchar1", nullptr, prBadChars},
        {U"old", U"Line\u2028sep1", nullptr, prBadChars},
        {U"old", U"lowercase1", nullptr, prComplexity},         // two classes
        {U"old", U"lowercase1+", nullptr, prComplexity},        // "+" is a symbol, not punctuation
        {U"old", U"lowercase1!", nullptr, prOk},                // "!" is punctuation: three classes
        {U"old", U"lowercase1\u00AD", nullptr, prOk},           // the soft hyphen counts as punctuation
        {U"old", U"Ab1!", nullptr, prTooShort},
        {U"old", U"Abcdef1", nullptr, prTooShort},
        {U"old", U"Paaass12", nullptr, prRepChar},              // classes and length pass, then the run
        {U"old", U"Paass12x", nullptr, prOk},                   // two in a row are fine
        {U"old", U"Pa\U0001D400\U0001D400\U0001D400s12", nullptr, prRepChar}, // counted by code points
        {U"old", U"Ab1\U0001F600\U0001F600\U0001F600", nullptr, prTooShort},
        {U"old", U"Ab1\U0001F600x\U0001F600y\U0001F600", nullptr, prOk}, // 8 characters, 11 UTF-16 units
        {U"old", U"Secret12", U"Secret13", prMismatch},
        {U"old", U"ВесnaДень7", nullptr, prOk},                  // Cyrillic letters are letters
    };
    // fromUcs4 turns each code point above U+FFFF into two UTF-16 units, so the emoji and
    // mathematical-letter rows show that length and runs are counted in code points, not in
    // QString::size().
    for (const auto& c : cases) {
        const QString fresh = QString::fromUcs4(c.fresh);
        // A null repeated field stands for the new password typed twice alike, so only the
        // mismatch row reaches prMismatch.
        const QString repeated = c.repeated ? QString::fromUcs4(c.repeated) : fresh;
        // Printing the fresh password with a failure shows which row broke, because the loop
        // reports no index.
        EXPECT_EQ(CheckNewPassword(QString::fromUcs4(c.current), fresh, repeated), c.rule) << qPrintable(fresh);
    }
    // The message is compared verbatim, so any change to its wording has to be made here too.
    EXPECT_EQ(PasswordRuleMessage(prRepChar), QStringLiteral("New password cannot include more then 2 recurring symbols in a row."));
}

// Each test starts from a connected main window with every queued logon answer used up.
class TSessionDialogs : public TClientSession {
protected:
    void SetUp() override
    {
        TClientSession::SetUp();
        // StartServer writes the settings file with the server's port, so it has to run before the
        // main window is created.
        StartServer();
        // The logon answer and the expiry warning are queued before ShowMainForm, because the
        // logon dialog opens during the window's first showing.
        LogOnAsPetrov();
        ShowMainForm();
        // The wait needs both the connection and the two queued answers consumed. A failed ASSERT
        // in SetUp stops the test before its body runs.
        ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Connected() && Answers.Pending() == 0; }));
        // Clearing the record makes each test's Seen() indexes start at 0 with its own dialogs.
        Answers.Clear();
    }
};

// Fills the change dialog and presses OK.
TModalAnswer::TAnswer ChangeTo(const QString& current, const QString& fresh, const QString& repeated)
{
    // The strings are captured by value because the lambda runs later, when the change dialog
    // opens modally, after ChangeTo has returned.
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<TChangePasswordDialog*>(modal);
        // A failed ASSERT here returns from this lambda only, not from the test.
        ASSERT_NE(dialog, nullptr);
        dialog->edOld()->setText(current);
        dialog->edNew()->setText(fresh);
        dialog->edRepeat()->setText(repeated);
        // Clicking OK lets the dialog run its checks. In the test below, each such click is
        // followed by a queued Close for the message box that comes next.
        dialog->OkButton()->click();
    };
}

TEST_F(TSessionDialogs, ChangingThePasswordRefusesWeakOnesThenShowsTheServersAnswer)
{
    // Three rounds, each a filled dialog and then its message box. A seven-character password
    // fails the length rule locally, a wrong current password is refused by the server, and the
    // third round is accepted. Seen() therefore holds six entries, with the messages at indexes 1,
    // 3 and 5.
    Answers.Then(ChangeTo(QStringLiteral("petrov1"), QStringLiteral("short1A"), QStringLiteral("short1A")))
        .Then(TModalAnswer::Press(QStringLiteral("Close")))
        .Then(ChangeTo(QStringLiteral("wrong-old"), QStringLiteral("Better-pass1"), QStringLiteral("Better-pass1")))
        .Then(TModalAnswer::Press(QStringLiteral("Close")))
        .Then(ChangeTo(QStringLiteral("petrov1"), QStringLiteral("Better-pass1"), QStringLiteral("Better-pass1")))
        .Then(TModalAnswer::Press(QStringLiteral("Close")));
    // The pump refreshes the actions' enabled states for the connected session before the
    // change-password action is triggered.
    Form->ActionPump()->Update();
    // The dialogs run modally inside trigger, so all six answers have been used by the time it
    // returns.
    Form->SessionActions()->ChangePasswordAction()->trigger();
    ASSERT_EQ(Answers.Pending(), 0);
    ASSERT_EQ(Answers.Seen().size(), 6u);
    EXPECT_EQ(Answers.Seen()[1].Text, QStringLiteral("Minimum password length is 8 symbols."));
    EXPECT_EQ(Answers.Seen()[3].Title, QStringLiteral("Change password"));
    EXPECT_FALSE(Answers.Seen()[3].Text.isEmpty()); // the server's refusal
    EXPECT_EQ(Answers.Seen()[5].ClassName, QStringLiteral("QMessageBox")); // the server's confirmation
    // The new password is the one the server now takes.
    Form->ChatManager()->Disconnect();
    // A separate manager logging on with the new password proves the server stored it. The form's
    // own session is disconnected first.
    TKoviChatManager other;
    other.ChatClient()->SetTransportTimings(QuickLocalTimings());
    // The session start is accepted without a prompt, since no dialog is queued for this manager.
    other.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
    other.DoConnect(QStringLiteral("127.0.0.1"), QString::number(Server->UdpPort()), QStringLiteral("PETROV"),
                    QStringLiteral("Better-pass1"));
    EXPECT_TRUE(TModalAnswer::WaitFor([&] { return other.IsConnected(); }));
    other.Disconnect();
}

TEST_F(TSessionDialogs, TheDisconnectDialogWaitsForARunningTalkAndForceDisconnectsAtOnce)
{
    TKoviChatManager smirnov;
    smirnov.ChatClient()->SetTransportTimings(QuickLocalTimings());
    smirnov.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
    TKoviChatTalk* incoming = nullptr;
    smirnov.OnIncomingCall = [&](TKoviChatManager*, TKoviChatTalk* talk) { incoming = talk; };
    smirnov.DoConnect(QStringLiteral("127.0.0.1"), QString::number(Server->UdpPort()), QStringLiteral("SMIRNOV"),
                      QStringLiteral("smirnov1"));
    TKoviChatManager* petrov = Form->ChatManager();
    // Both conditions are needed: the second user must be connected, and the calling side must
    // already see the firm that SetCpFirm names as the called party.
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return smirnov.IsConnected() && petrov->FindFirm(QStringLiteral("VOLGA")); }));
    auto talk = std::make_unique<TKoviChatTalk>(petrov, true);
    talk->SetCpFirm(petrov->FindFirm(QStringLiteral("VOLGA")));
    TKoviChatTalk* mine = talk.get();
    // MakeCall takes the talk's ownership. `mine` keeps a raw pointer to watch its state.
    petrov->MakeCall(std::move(talk), 0);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return incoming != nullptr; }));
    smirnov.AcceptTalk(incoming);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return mine->State() == tsTalk; }));

    // The robot side ends the talk after a while; the dialog polls every 100 ms meanwhile.
    TDisconnectDlg::OnCreated = [](TDisconnectDlg* dialog) { dialog->Timer()->setInterval(100); };
    // The other side stops the talk after 700 ms. DoDisconnect has to block through that time, so
    // the elapsed time is checked against 650 ms to leave room for timer slack.
    QTimer::singleShot(700, [&] { smirnov.StopTalk(incoming, false); });
    QElapsedTimer held;
    held.start();
    TDisconnectDlg::DoDisconnect(petrov);
    EXPECT_GE(held.elapsed(), 650);
    EXPECT_TRUE(TModalAnswer::WaitFor([&] { return petrov->IsDisconnected(); }));

    // Again with a talk that does not end: Force disconnection ends the session at once.
    LogOnAsPetrov();
    Form->Login();
    ASSERT_TRUE(TModalAnswer::WaitFor(
        [&] { return petrov->IsConnected() && petrov->FindFirm(QStringLiteral("VOLGA")) && Answers.Pending() == 0; }));
    // The reset lets the wait below see the new call rather than the pointer from the first talk.
    incoming = nullptr;
    auto again = std::make_unique<TKoviChatTalk>(petrov, true);
    again->SetCpFirm(petrov->FindFirm(QStringLiteral("VOLGA")));
    petrov->MakeCall(std::move(again), 0);
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return incoming != nullptr; }));
    smirnov.AcceptTalk(incoming);
    // A count of one confirms that only the new talk is active and that it has reached the talking
    // state.
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return petrov->GetActiveTalksCnt(false) == 1 && petrov->ActiveTalks()[0]->State() == tsTalk; }));
    // Because this talk never ends, the stop button is the only way out of the dialog.
    Answers.Then(TModalAnswer::Press(QStringLiteral("StopButton")));
    TDisconnectDlg::DoDisconnect(petrov);
    // The last modal seen is the disconnect dialog itself, which shows it was open when the button
    // was pressed.
    EXPECT_EQ(Answers.Seen().back().ClassName, QStringLiteral("TDisconnectDlg"));
    EXPECT_TRUE(TModalAnswer::WaitFor([&] { return petrov->IsDisconnected(); }));
    // Clearing the static hook keeps the short interval out of later tests.
    TDisconnectDlg::OnCreated = nullptr;
    smirnov.Disconnect();
}

} // namespace
