// The update check at the first showing and the logon after it: the logon starts once, whether
// the version answer comes before or after the logon timer; a newer version is offered; broken or
// late documents are no offer.
#include "session_fixture.h"

#include <QTest>
#include <QTimer>

namespace {

QByteArray VersionDocument(const char* version, const char* address = "/download/kovidealing/")
{
    return QByteArray("<?xml version=\"1.0\"?><KoviDealing><Version_x64>") + version + "</Version_x64><URL_x64>"
        + address + "</URL_x64></KoviDealing>";
}

class TUpdateAndLogon : public TClientSession {
protected:
    void SetUp() override
    {
        TClientSession::SetUp();
        StartServer();
        Module->SetUpdateServer(Http.Address());
        Module->SetMakerSite(QStringLiteral("https://www.kovi.example"));
        Module->SetOwnVersion(QStringLiteral("1.9.9.9"));
        // The logon timer and the answer delays scaled down: 3 s becomes 600 ms.
        Module->LogonTimer()->setInterval(600);
    }
    void Answer(const QByteArray& body, int delayMs)
    {
        TLocalHttpServer::TAnswer answer;
        answer.Body = body;
        answer.DelayMs = delayMs;
        Http.SetAnswer(answer);
    }
    TLogonCounter Logons;
};

TEST_F(TUpdateAndLogon, AnEarlyAnswerWithoutNewerVersionStartsTheLogonAtOnceAndOnlyOnce)
{
    Answer(VersionDocument("1.9.9.9"), 100);
    Answers.Then(TModalAnswer::Reject());
    ShowMainForm();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Logons.Shown == 1; }));
    EXPECT_FALSE(Module->LogonTimer()->isActive()); // the answer came first and stopped it
    QTest::qWait(900); // past the timer's time: no second logon
    EXPECT_EQ(Logons.Shown, 1);
    EXPECT_EQ(Http.Requests(), QStringList{QStringLiteral("GET /download/kovidealing/version.xml HTTP/1.1")});
}

TEST_F(TUpdateAndLogon, ALateAnswerWithANewerVersionIsOfferedInsideTheLogonWithoutASecondLogon)
{
    Answer(VersionDocument("1.10.0.0"), 1300);
    TLogonDialog* seenLogon = nullptr;
    Answers
        .Then([&](QWidget* modal) {
            // The timer started the logon; leave it open until the late offer has come and gone.
            seenLogon = qobject_cast<TLogonDialog*>(modal);
        })
        .Then(TModalAnswer::Press(QStringLiteral("Close")))
        .Then(TModalAnswer::Reject());
    ShowMainForm();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Answers.Pending() == 0 && !Form->LogonDialog(); }, 8000));
    ASSERT_NE(seenLogon, nullptr);
    ASSERT_EQ(Answers.Seen().size(), 3u);
    EXPECT_EQ(Answers.Seen()[1].ObjectName, QStringLiteral("UpgradeBox"));
    EXPECT_TRUE(Answers.Seen()[1].Text.contains(
        QStringLiteral("A new version of KOVI Dealing 1.10.0.0 is available on official site "
                       "https://www.kovi.example/download/kovidealing/")));
    QTest::qWait(300);
    EXPECT_EQ(Logons.Shown, 1);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(TUpdateAndLogon, OpeningTheLateOfferLetsTheLogonDialogEndBeforeTheWindowCloses)
{
    Answer(VersionDocument("2.0.0.0", "https://kovi.example/new"), 1300);
    Answers.Then([](QWidget*) {}).Then(TModalAnswer::Press(QStringLiteral("GoToButton")));
    ShowMainForm();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !Form->isVisible(); }, 8000));
    EXPECT_EQ(Opened, QStringList{QStringLiteral("https://kovi.example/new")});
    EXPECT_EQ(Form->LogonDialog(), nullptr);
    EXPECT_EQ(Logons.Shown, 1);
}

TEST_F(TUpdateAndLogon, OpeningAnEarlyOfferClosesTheWindowWithoutALogon)
{
    Answer(VersionDocument("1.10.0.0", "https://kovi.example/new"), 50);
    Answers.Then(TModalAnswer::Press(QStringLiteral("GoToButton")));
    ShowMainForm();
    ASSERT_TRUE(TModalAnswer::WaitFor([&] { return !Form->isVisible(); }, 5000));
    QTest::qWait(800);
    EXPECT_EQ(Logons.Shown, 0);
    EXPECT_EQ(Opened, QStringList{QStringLiteral("https://kovi.example/new")});
}

TEST_F(TUpdateAndLogon, BrokenOrLateDocumentsAreNoOffer)
{
    struct {
        QByteArray body;
        int delayMs;
        int status;
    } const cases[] = {
        {"this is not XML", 50, 200},
        {"<KoviDealing/>", 50, 200},
        {VersionDocument("9.9.9"), 50, 200},   // three parts: never newer
        {VersionDocument("9.9.9.9"), 50, 404}, // not a 200 answer
        {VersionDocument("9.9.9.9"), 900, 200}, // later than the request's time limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.constData());
        TLocalHttpServer::TAnswer answer;
        answer.Body = c.body;
        answer.DelayMs = c.delayMs;
        answer.Status = c.status;
        Http.SetAnswer(answer);
        Module = std::make_unique<TChatDataModule>();
        Module->SetUpdateServer(Http.Address());
        Module->SetOwnVersion(QStringLiteral("1.9.9.9"));
        Module->SetUpdateTimeoutMs(300);
        Module->LogonTimer()->setInterval(5000);
        Form.reset();
        const int before = Logons.Shown;
        Answers.Then(TModalAnswer::Reject());
        ShowMainForm();
        // No offer: the logon follows the check's end, well before the timer.
        ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Logons.Shown == before + 1; }, 3000));
        ASSERT_TRUE(TModalAnswer::WaitFor([&] { return Answers.Pending() == 0; }));
        EXPECT_EQ(Answers.Seen().back().ClassName, QStringLiteral("TLogonDialog"));
    }
}

} // namespace
