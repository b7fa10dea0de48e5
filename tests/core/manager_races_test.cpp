// What two dealers do at the same moment is normal, not an error: both ending a talk, two
// colleagues answering one call, a call to one's own firm withdrawn; and a talk of one's own the
// server lists without a call id ends here instead of timing out for ever.
#include "core/two_firms_fixture.h"

namespace {

struct TRaces : TTwoFirms {
    int PetrovErrors = 0;
    int SmirnovErrors = 0;

    void SetUp() override
    {
        TTwoFirms::SetUp();
        Petrov.Manager.OnError = [this](TKoviChatManager* m) {
            ++PetrovErrors;
            ADD_FAILURE() << "Petrov: " << m->LastErrMsg().toStdString();
        };
        Smirnov.Manager.OnError = [this](TKoviChatManager* m) {
            ++SmirnovErrors;
            ADD_FAILURE() << "Smirnov: " << m->LastErrMsg().toStdString();
        };
    }
};

TEST_F(TRaces, BothSidesEndingATalkAtOnceIsNoError)
{
    for (int round = 0; round < 3; ++round) {
        Smirnov.Incoming = nullptr;
        TKoviChatTalk* mine = Answered();
        ASSERT_NE(mine, nullptr);
        TKoviChatTalk* theirs = Smirnov.Incoming;
        Petrov.Manager.StopTalk(mine, false);
        Smirnov.Manager.StopTalk(theirs, false);
        ASSERT_TRUE(PumpUntil([&] {
            return Petrov.Manager.ActiveTalks().empty() && Smirnov.Manager.ActiveTalks().empty();
        }, 5000));
        PumpUntil([] { return false; }, 100); // the late replies
        EXPECT_EQ(mine->State(), tsIsFinished);
        EXPECT_EQ(theirs->State(), tsIsFinished);
    }
    EXPECT_EQ(PetrovErrors + SmirnovErrors, 0);
}

TEST_F(TRaces, TheColleagueWhoAnswersSecondLosesTheCallQuietly)
{
    TDealer baker; // VOLGA, Smirnov's colleague
    int bakerErrors = 0;
    baker.Manager.OnError = [&](TKoviChatManager*) { ++bakerErrors; };
    ASSERT_TRUE(baker.LogOn(Server, "BAKER", "baker1"));
    TKoviChatTalk* mine = Call();
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return baker.Incoming != nullptr; }, 5000));
    Smirnov.Manager.AcceptTalk(Smirnov.Incoming);
    baker.Manager.AcceptTalk(baker.Incoming);
    // Whoever the server heard first has the talk; the other's call simply ends.
    ASSERT_TRUE(PumpUntil([&] {
        return mine->State() == tsTalk
               && Smirnov.Manager.ActiveTalks().size() + baker.Manager.ActiveTalks().size() == 1;
    }, 5000));
    PumpUntil([] { return false; }, 200);
    const bool smirnovWon = Smirnov.Manager.ActiveTalks().size() == 1;
    EXPECT_EQ(mine->CpUserID(), smirnovWon ? "SMIRNOV" : "BAKER");
    EXPECT_EQ(Smirnov.Manager.ActiveTalks().size() + baker.Manager.ActiveTalks().size(), 1u);
    EXPECT_EQ(bakerErrors + SmirnovErrors, 0);
}

TEST_F(TRaces, ACallToTheOwnFirmWithdrawnWhileRingingEndsThatCall)
{
    TDealer kozlova; // SEVB, Petrov's colleague
    ASSERT_TRUE(kozlova.LogOn(Server, "KOZLOVA", "kozlova-long-pass"));
    auto talk = std::make_unique<TKoviChatTalk>(&Petrov.Manager, true);
    talk->SetCpFirm(Petrov.Manager.FindFirm("SEVB"));
    TKoviChatTalk* mine = talk.get();
    Petrov.Manager.MakeCall(std::move(talk), 0);
    ASSERT_TRUE(PumpUntil([&] { return kozlova.Incoming && Petrov.Manager.ActiveTalks().size() == 2; }, 5000));
    Petrov.Manager.StopTalk(mine, false);
    ASSERT_TRUE(PumpUntil([&] { return Petrov.Manager.ActiveTalks().empty() && kozlova.Has("cancel"); }, 5000));
    EXPECT_TRUE(Petrov.Has("cancel"));
    EXPECT_EQ(mine->State(), tsIsCancelled);
    // His own ring is gone without a trace: no "incoming call from myself" among the finished talks.
    for (const auto& finished : Petrov.Manager.FinishedTalks())
        EXPECT_EQ(finished.get(), mine);
}

TEST_F(TRaces, AnOwnTalkListedWithoutACallIdEndsHereOnce)
{
    TKoviChatTalk* first = Answered();
    ASSERT_NE(first, nullptr);
    Smirnov.Incoming = nullptr;
    ASSERT_NE(Answered(), nullptr);
    // Petrov logs on a second time: his running talks are listed there without call ids.
    TDealer second;
    int secondErrors = 0;
    std::vector<QString> lines;
    second.Manager.OnError = [&](TKoviChatManager*) { ++secondErrors; };
    QDateTime clock = QDateTime::currentDateTime();
    second.Manager.SetClock([&] { return clock; });
    second.Manager.SetMsgTimeoutCheckInterval(50);
    ASSERT_TRUE(second.LogOn(Server, "PETROV", "petrov1"));
    ASSERT_TRUE(PumpUntil([&] { return second.Manager.ActiveTalks().size() == 2; }, 5000));
    TKoviChatTalk* ending = second.Manager.FindTalk(first->TalkID(), TKoviChatManager::tkTalkID);
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(ending->CallID(), -1);
    TKoviChatTalk* typing = second.Manager.ActiveTalks()[0].get() == ending ? second.Manager.ActiveTalks()[1].get()
                                                                             : second.Manager.ActiveTalks()[0].get();

    second.Manager.StopTalk(ending, false); // nothing to hang up: ends here at once
    EXPECT_EQ(ending->State(), tsIsFinished);

    second.Manager.OnNewTalkItem = [&](TKoviChatManager*, TKoviChatTalk* talk) {
        TTalkItemType type;
        QDateTime when;
        lines.push_back(talk->GetTalkItem(talk->GetTalkItemsCount() - 1, type, when));
    };
    typing->AddSendInfo(titOutText); // a phrase nobody will acknowledge
    clock = clock.addSecs(11);
    ASSERT_TRUE(PumpUntil([&] { return typing->State() == tsIsFinished; }, 5000));
    PumpUntil([] { return false; }, 300); // several checks
    EXPECT_EQ(lines.size(), 1u) << "one time-out line, not one every check";
    EXPECT_TRUE(second.Manager.ActiveTalks().empty());
    EXPECT_EQ(secondErrors, 0);
}

} // namespace
