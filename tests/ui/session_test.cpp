// The program's session against the local dealing server: the logon with right and wrong
// credentials, an unreachable server, the outdated-client answer, logging off, the captions.
#include "session_fixture.h"

#include "ui/actions_session.h"
#include "ui/dialog_connect.h"
#include "ui/securities_model.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTcpServer>
#include <QTest>

namespace {

TEST_F(TClientSession, RightCredentialsConnectAndTheWindowShowsTheSession)
{
    StartServer();
    TLogonCounter logons;
    // The ID is typed in lower case. ThisUserID below has to come back upper-cased.
    Answers.Then(LogOnWith(QStringLiteral("petrov"), QStringLiteral("petrov1")))
        .Then(TModalAnswer::Press(QStringLiteral("Later")));
    ShowMainForm();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Connected() && Answers.Pending() == 0; }));
    // Seen()[0] is the logon dialog, and index 1 is the expiry warning answered with Later.
    EXPECT_EQ(Answers.Seen()[1].ObjectName, QStringLiteral("PasswordExpiryBox"));
    EXPECT_EQ(Answers.Seen()[1].Text, QStringLiteral("The password is about to expire in 90 days. Set a new password please."));
    // The own firm's name comes with the firm list.
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Form->windowTitle().contains(QStringLiteral("Северный")); }));
    // Only one logon dialog was shown for the whole session.
    EXPECT_EQ(logons.Shown, 1);
    EXPECT_EQ(Form->ChatManager()->ThisUserID(), QStringLiteral("PETROV")); // typed in lower case
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("KOVI Dealing [SEVB Северный торговый банк - PETROV]"));
    // With the sample configuration, the test-system label is shown and the production one is
    // hidden.
    EXPECT_TRUE(Form->findChild<QLabel*>(QStringLiteral("TestSystemLabel"))->isVisible());
    EXPECT_FALSE(Form->findChild<QLabel*>(QStringLiteral("ProdSystemLabel"))->isVisible());
    EXPECT_TRUE(Form->StateLabel()->text().startsWith(QStringLiteral("Connected to 127.0.0.1")));
    // A successful logon writes the ID back to the settings.
    EXPECT_EQ(SettingsInstance().GlobalOptions().LastUserID(), QStringLiteral("PETROV"));
    // The server's securities file fills the data module's table for the ticket editors.
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Module->SecsDataSet()->rowCount() > 0; }));

    // Logging off asks once, and the caption says the connection is gone.
    Form->ActionPump()->Update();
    EXPECT_FALSE(Form->SessionActions()->LoginAction()->isEnabled());
    // The Yes is queued before the trigger because the logout question runs modally inside it.
    Answers.Then(TModalAnswer::Press(QStringLiteral("Yes")));
    Form->SessionActions()->LogoutAction()->trigger();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Form->ChatManager()->IsDisconnected(); }));
    EXPECT_EQ(Answers.Seen().back().Text, QStringLiteral("Logout?"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("KOVI Dealing (connection lost)"));
    Form->ActionPump()->Update();
    EXPECT_TRUE(Form->SessionActions()->LoginAction()->isEnabled());
    EXPECT_FALSE(Form->SessionActions()->LogoutAction()->isEnabled());
}

TEST_F(TClientSession, WrongCredentialsShowTheServersTextAndTheDialogStaysForAnotherTry)
{
    StartServer();
    TLogonCounter logons;
    // The wrong password brings a message box, and Close dismisses it. The same logon dialog then
    // takes the second attempt.
    Answers.Then(LogOnWith(QStringLiteral("PETROV"), QStringLiteral("wrong")))
        .Then(TModalAnswer::Press(QStringLiteral("Close")))
        .Then(LogOnWith(QStringLiteral("PETROV"), QStringLiteral("petrov1")))
        .Then(TModalAnswer::Press(QStringLiteral("Later")));
    ShowMainForm();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Connected() && Answers.Pending() == 0; }));
    ASSERT_GE(Answers.Seen().size(), 3u);
    EXPECT_EQ(Answers.Seen()[1].Text, QStringLiteral("Invalid user ID or password"));
    EXPECT_EQ(logons.Shown, 1); // the same dialog took the second try
}

TEST_F(TClientSession, AnUnreachableServerEndsTheAttemptWithAMessageAndCancelLeavesTheSessionClosed)
{
    // A port where nothing listens.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the listener at once leaves a port where
    // nothing listens, so the client's connect fails.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    UseService(QString::number(port));
    Answers.Then(LogOnWith(QStringLiteral("PETROV"), QStringLiteral("petrov1")))
        .Then(TModalAnswer::Press(QStringLiteral("Close")))
        .Then(TModalAnswer::Reject());
    ShowMainForm();
    // The 15000 ms limit leaves room for the client's connection attempt to give up.
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Answers.Pending() == 0 && !Form->LogonDialog(); }, 15000));
    EXPECT_FALSE(Answers.Seen()[1].Text.isEmpty());
    EXPECT_TRUE(Form->ChatManager()->IsDisconnected());
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(TClientSession, AServerThatClosesDuringLogonEndsTheAttemptWithAMessage)
{
    // Accepts the connection and closes it at once: no greeting, no logon reply.
    QTcpServer closer;
    ASSERT_TRUE(closer.listen(QHostAddress::LocalHost, 0));
    // Each pending connection is closed on arrival, so the client sees the socket close during
    // logon rather than a refused connection.
    QObject::connect(&closer, &QTcpServer::newConnection, [&closer] {
        while (QTcpSocket* socket = closer.nextPendingConnection()) {
            socket->close();
            socket->deleteLater();
        }
    });
    UseService(QString::number(closer.serverPort()));
    Answers.Then(LogOnWith(QStringLiteral("PETROV"), QStringLiteral("petrov1")))
        .Then(TModalAnswer::Press(QStringLiteral("Close")))
        .Then(TModalAnswer::Reject());
    ShowMainForm();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Answers.Pending() == 0 && !Form->LogonDialog(); }, 15000));
    EXPECT_EQ(Answers.Seen()[1].ClassName, QStringLiteral("QMessageBox"));
    EXPECT_TRUE(Form->ChatManager()->IsDisconnected());
}

TEST_F(TClientSession, AnOutdatedClientIsOfferedTheDownloadAndOpeningItEndsTheProgram)
{
    // The adjustment runs before the server starts. A minimum version above the 0.1.0 set in SetUp
    // makes the server answer with the upgrade offer.
    StartServer([](TServerConfig& config) {
        config.MinClientVersion = QStringLiteral("9.0");
        config.UpgradeUrl = QStringLiteral("https://kovi.example/download/");
    });
    Answers.Then(LogOnWith(QStringLiteral("PETROV"), QStringLiteral("petrov1")))
        .Then(TModalAnswer::Press(QStringLiteral("GoToButton")));
    ShowMainForm();
    // Pressing GoToButton opens the link through the module's URL opener, and the main window then
    // goes away.
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !Form->isVisible(); }, 10000));
    // The opened URL is expected without the trailing slash of the configured one.
    EXPECT_EQ(Opened, QStringList{QStringLiteral("https://kovi.example/download")});
    ASSERT_EQ(Answers.Seen().size(), 2u); // the offer alone: no error box for the same answer
    EXPECT_EQ(Answers.Seen()[1].ObjectName, QStringLiteral("UpgradeBox"));
    EXPECT_TRUE(Answers.Seen()[1].Text.contains(QStringLiteral("(E032)")));
}

TEST_F(TClientSession, APasswordTheWireCannotCarryIsRefusedBeforeAnythingIsSent)
{
    StartServer();
    // The password ends with a character outside the BMP. The client refuses it locally with a
    // message that mentions the code page.
    Answers.Then(LogOnWith(QStringLiteral("PETROV"), QString::fromUcs4(U"pass\U0001F600")))
        .Then(TModalAnswer::Press(QStringLiteral("Close")))
        .Then(TModalAnswer::Reject());
    ShowMainForm();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Answers.Pending() == 0 && !Form->LogonDialog(); }));
    EXPECT_TRUE(Answers.Seen()[1].Text.contains(QStringLiteral("code page")));
    // The server logged no connection, which shows nothing was sent.
    EXPECT_TRUE(Server->Events().filter(QStringLiteral("connected")).isEmpty());
}

TEST_F(TClientSession, TheIdentifierIsUpperCasedAndLimitedToTwelveCharacters)
{
    // The dialog starts with an empty ID, so OK stays disabled until something is typed.
    TLogonDialog dialog;
    dialog.Init(nullptr);
    dialog.UserId()->clear();
    dialog.show();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // Thirteen letters are typed; only the first twelve stay, upper-cased.
    QTest::keyClicks(dialog.UserId(), QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(dialog.UserId()->text(), QStringLiteral("ABCDEFGHIJKL"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST_F(TClientSession, CaptionsFollowTheLanguage)
{
    // The form is created without show(), so no settings are loaded and no logon starts.
    TMainForm form;
    form.EnsureLoaded();
    TLogonDialog dialog(&form);
    dialog.EnsureLoaded();
    auto* login = form.findChild<QAction*>(QStringLiteral("LoginAction"));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->text(), QStringLiteral("Login..."));
    EXPECT_EQ(form.SessionMenu()->title(), QStringLiteral("Session"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Logon"));
    Translator().SetLanguage(QStringLiteral("Russian"));
    // Language-change events are posted. Sending them at once lets the widgets retranslate before
    // the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(login->text(), QStringLiteral("Вход..."));
    EXPECT_EQ(form.SessionMenu()->title(), QStringLiteral("Сессия"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Вход в систему"));
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(form.StateLabel()->text(), QStringLiteral("Нет соединения"));
    // Switching back checks that the English captions return, and it leaves the translator in
    // English for later tests.
    Translator().SetLanguage(QStringLiteral("English"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(login->text(), QStringLiteral("Login..."));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("UserIdLabel"))->text(), QStringLiteral("User Identifier:"));
}

// Each row pairs a TSessionState, given by its four booleans in declaration order, with the
// expected enabled state of the three actions. The comment on each row names the state it stands
// for.
TEST(SessionRules, WhichSessionActionsAreEnabled)
{
    struct {
        TSessionState state;
        bool login, change, logout;
    } const cases[] = {
        {{false, false, false, true}, true, false, false},  // disconnected
        {{true, false, false, true}, false, false, false},  // closing
        {{false, false, true, false}, false, true, true},   // connected
        {{false, true, true, false}, false, false, false},  // disconnecting
        {{false, false, false, false}, false, false, false}, // connecting
    };
    for (const auto& c : cases) {
        EXPECT_EQ(session_rules::CanLogin(c.state), c.login);
        EXPECT_EQ(session_rules::CanChangePassword(c.state), c.change);
        EXPECT_EQ(session_rules::CanLogout(c.state), c.logout);
    }
}

} // namespace
