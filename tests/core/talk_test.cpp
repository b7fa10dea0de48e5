/*
 * Unit tests for a single talk, driven through the fixture's manager: numbering, the phrase
 * history and its last received phrase, the pre-confirmation rules applied by AddTalkItem, who
 * holds the word, the queue of acknowledged commands and send time-outs, ticket editing rights,
 * and captured trades. Every test builds its own fixture, so the sent list, the recorded change
 * events and the blotter count start empty. The fixture clock stays fixed unless a test moves it,
 * which lets time-outs be stepped exactly. Talks come from the fixture's Talk helper, running and
 * with a counterparty firm. Tests then set state and confirmation flags directly before asking.
 */
#include "talk_fixture.h"

#include <gtest/gtest.h>

namespace {

using CS = TConfirmationStatus;

// Numbering is shared by all talks: the next local talk gets the previous number plus one, and
// TalkCounter reports the latest. A listed talk (second constructor argument false) keeps -1 and
// has no own firm. A new talk starts at the fixture clock, with call and talk ids of -1.
TEST(TalkCounter, LocalTalksAreNumberedInTurnListedOnesAreNot)
{
    TTalkFixture f;
    TKoviChatTalk first(&f.Manager, true);
    TKoviChatTalk listed(&f.Manager, false);
    TKoviChatTalk second(&f.Manager, true);
    EXPECT_GE(first.IntNum(), 1);
    EXPECT_EQ(second.IntNum(), first.IntNum() + 1);
    EXPECT_EQ(TalkCounter(), second.IntNum());
    EXPECT_EQ(listed.IntNum(), -1);
    EXPECT_EQ(listed.ThisFirm(), nullptr);
    EXPECT_NE(first.ThisFirm(), nullptr);
    EXPECT_EQ(first.TalkStart(), f.Clock);
    EXPECT_EQ(first.CallID(), -1);
    EXPECT_EQ(first.TalkID(), -1);
}

TEST(TalkHistory, OutOfRangeGivesNothing)
{
    TTalkFixture f;
    auto talk = f.Talk();
    talk->AddTalkItem("hello", titOutText, f.Clock);
    // A negative index, the index just past the end and a far index all reset both out-parameters
    // to titNone and an invalid time. That is why they are preset to other values first.
    for (int index : {-1, 1, 1000}) {
        TTalkItemType type = titInText;
        QDateTime time = f.Clock;
        EXPECT_EQ(talk->GetTalkItem(index, type, time), QString()) << index;
        EXPECT_EQ(type, titNone);
        EXPECT_FALSE(time.isValid());
    }
    TTalkItemType type;
    QDateTime time;
    EXPECT_EQ(talk->GetTalkItem(0, type, time), "hello");
    EXPECT_EQ(type, titOutText);
    EXPECT_EQ(time, f.Clock);
}

TEST(TalkHistory, LastPhraseIsTheirsWithControlsBlanked)
{
    TTalkFixture f;
    auto talk = f.Talk();
    // Tab, CR and LF each become one space, so CR LF gives two: "a\tb\r\nc" reads as "a b  c". Our
    // own phrase added next does not replace it.
    talk->AddTalkItem(QStringLiteral("a\tb\r\nc"), titInText, f.Clock);
    talk->AddTalkItem("mine", titOutText, f.Clock);
    EXPECT_EQ(talk->LastPhrase(), "a b  c");
    // A received give-word item also counts as their phrase, and its control character 0x01 is
    // blanked as well.
    talk->AddTalkItem("word\x01", titInGiveWord, f.Clock);
    EXPECT_EQ(talk->LastPhrase(), "word ");
}

TEST(TalkHistory, OwnItemTypesAreTheEvenOutTypesUpToTheBell)
{
    // Walks every item type value from titNone up to titOutConnLost. Own types are titNone plus
    // the even values from titOutUnknown through titOutBell; every other value must be reported as
    // not own.
    for (int t = titNone; t <= titOutConnLost; ++t) {
        const bool own = t == titNone || (t >= titOutUnknown && t <= titOutBell && t % 2 == 0);
        EXPECT_EQ(IsOwnItemType(TTalkItemType(t)), own) << t;
    }
    EXPECT_FALSE(IsOwnItemType(titOutConnLost));
}

// ---- pre-confirmation

enum TBroker { bNone, bThisFirm, bCpFirm };

// One table row: which firm carries the broker's short name, the deal type, the talk state and the
// flags before, then the item added with its text, and finally the flags and change events
// expected afterwards.
struct TPreConfirmCase {
    const char* name;
    TBroker broker;
    TDealType dealType;
    TTalkState state;
    CS before;
    TTalkItemType item;
    const char* text;
    CS after;
    std::vector<TTalkNotification> events;
};

void PrintTo(const TPreConfirmCase& c, std::ostream* os)
{
    *os << c.name;
}

class TalkPreConfirmation : public testing::TestWithParam<TPreConfirmCase> {};

// A fresh fixture per row means Changes holds only the events raised by this one AddTalkItem. The
// item is stored (count 1) whatever happens to the marks.
TEST_P(TalkPreConfirmation, FollowsTheRulesInOrder)
{
    const TPreConfirmCase& c = GetParam();
    TTalkFixture f;
    // For bCpFirm the counterparty firm gets the broker's short name; for bThisFirm our own firm
    // is renamed to it just below. The remaining rows keep the default counterparty name.
    auto talk = f.Talk(dOutgoing, c.dealType, c.broker == bCpFirm ? "KOVI CURR" : "CP BANK");
    if (c.broker == bThisFirm)
        talk->ThisFirm()->SetNames("KOVI CURR", QString());
    talk->SetState(c.state);
    talk->SetConfirmationStatus(c.before);

    talk->AddTalkItem(QString::fromUtf8(c.text), c.item, f.Clock);

    EXPECT_EQ(talk->ConfirmationStatus().ToBits(), c.after.ToBits());
    EXPECT_EQ(f.Changes, c.events);
    EXPECT_EQ(talk->GetTalkItemsCount(), 1);
}

// Their pre-confirmation always comes with ctCanDecline in these rows, and both pre-confirmations
// keep it too.
const CS kTheyPre = {ctTheyPreConfirm, ctCanDecline};
const CS kBothPre = {ctWePreConfirm, ctTheyPreConfirm, ctCanDecline};

// In FX with the counterparty as broker, their "all agreed" anywhere in a phrase, in any case but
// with exactly one space between the words, sets kTheyPre and raises tnTheyPreConfirm. A later
// phrase without the words clears the marks with tnTheyUnPreConfirm, and our answer adds
// ctWePreConfirm with no event. Spot deals and talks without a broker ignore the words. A local
// ticket change clears the pre-marks but keeps ctWeAgreed. A confirmation leaves the marks alone.
// Outside tsTalk the marks still change, but no event is raised.
INSTANTIATE_TEST_SUITE_P(
    Table, TalkPreConfirmation,
    testing::Values(
        TPreConfirmCase{"BrokersAllAgreedInLowerCaseWithMoreText", bCpFirm, dtFX, tsTalk, {}, titInText,
                        "all agreed, thanks", kTheyPre, {tnTheyPreConfirm}},
        TPreConfirmCase{"LaterPhraseWithoutTheWordsClears", bCpFirm, dtFX, tsTalk, kTheyPre, titInText,
                        "one more thing", {}, {tnTheyUnPreConfirm}},
        TPreConfirmCase{"EmptyGiveWordInFxKeeps", bCpFirm, dtFX, tsTalk, kTheyPre, titInGiveWord, "", kTheyPre, {}},
        TPreConfirmCase{"EmptyGiveWordInSpotClears", bCpFirm, dtSpot, tsTalk, kTheyPre, titInGiveWord, "", {},
                        {tnTheyUnPreConfirm}},
        TPreConfirmCase{"AllAgreedInSpotIsJustAPhrase", bCpFirm, dtSpot, tsTalk, {}, titInText, "ALL AGREED", {}, {}},
        TPreConfirmCase{"AllAgreedWithoutABrokerIsJustAPhrase", bNone, dtFX, tsTalk, {}, titInText, "ALL AGREED", {},
                        {}},
        TPreConfirmCase{"WordsMustBeAdjacent", bCpFirm, dtFXSwap, tsTalk, {}, titInText, "all  agreed", {}, {}},
        TPreConfirmCase{"OurAnswerAfterTheBrokersPreConfirmsUsQuietly", bCpFirm, dtFX, tsTalk, kTheyPre, titOutText,
                        "All agreed", {ctWePreConfirm, ctTheyPreConfirm}, {}},
        TPreConfirmCase{"OurAllAgreedBeforeTheBrokerSpeaksDoesNothing", bCpFirm, dtFX, tsTalk, {}, titOutText,
                        "ALL AGREED", {}, {}},
        TPreConfirmCase{"AsTheBrokerOurAllAgreedPreConfirmsUs", bThisFirm, dtFX, tsTalk, {}, titOutGiveWord,
                        "all agreed", {ctWePreConfirm}, {}},
        TPreConfirmCase{"TheirAnswerToTheBrokerPreConfirmsThem", bThisFirm, dtFX, tsTalk, {ctWePreConfirm},
                        titInText, "ALL AGREED", kBothPre, {tnTheyPreConfirm}},
        TPreConfirmCase{"TheirOtherPhraseWithdrawsOurOwnMark", bThisFirm, dtFX, tsTalk, {ctWePreConfirm}, titInText,
                        "wait", {}, {tnTheyUnPreConfirm}},
        TPreConfirmCase{"OurPhraseClearsWithoutAnEvent", bCpFirm, dtFX, tsTalk, kBothPre, titOutText, "wait", {}, {}},
        TPreConfirmCase{"LocalTicketChangeClearsAndTellsTheWindow", bCpFirm, dtFX, tsTalk,
                        {ctWeAgreed, ctWePreConfirm, ctTheyPreConfirm, ctCanDecline}, titOutTicket, "", {ctWeAgreed},
                        {tnTheyUnPreConfirm}},
        TPreConfirmCase{"TheirRevocationClears", bCpFirm, dtFX, tsTalk, kBothPre, titInUnConfirmation, "", {},
                        {tnTheyUnPreConfirm}},
        TPreConfirmCase{"AConfirmationLeavesTheMarks", bCpFirm, dtFX, tsTalk, kTheyPre, titInConfirmation, "ok",
                        kTheyPre, {}},
        TPreConfirmCase{"OutsideARunningTalkNoEvent", bCpFirm, dtFX, tsIsFinished, {}, titInText, "ALL AGREED",
                        kTheyPre, {}}));

// ---- the word

TEST(TalkWord, WhoMayTypeAndWhoHoldsTheWord)
{
    // Expected answers for a state, the has-word field and the hard-word flag. In tsTalk without
    // the field, HasTextWord still holds unless the word is hard. tsCall, tsIsRejected and
    // tsIsCancelled give neither answer, even with the field set.
    const struct {
        TTalkState state;
        bool hasWordField;
        bool hard;
        bool hasWord;
        bool hasTextWord;
    } cases[] = {
        {tsTalk, true, false, true, true},      {tsTalk, false, false, false, true},
        {tsTalk, false, true, false, false},    {tsTalk, true, true, true, true},
        {tsCall, true, false, false, false},    {tsIsRejected, true, false, false, false},
        {tsIsCancelled, true, false, false, false}, {tsInit, true, true, true, true},
        {tsIsFinished, true, false, true, true},
    };
    TTalkFixture f;
    // One fixture serves every row, but each row gets a new talk so that settings do not carry
    // over.
    for (const auto& c : cases) {
        auto talk = f.Talk();
        talk->SetState(c.state);
        talk->SetHasWordField(c.hasWordField);
        // cfHardWord is a bit position, so the flag word is 1 shifted by it; 0 clears all flags.
        talk->SetFlags(c.hard ? 1 << cfHardWord : 0);
        EXPECT_EQ(talk->HasWord(), c.hasWord) << int(c.state) << c.hasWordField << c.hard;
        EXPECT_EQ(talk->HasTextWord(), c.hasTextWord) << int(c.state) << c.hasWordField << c.hard;
        // GetHasWord must agree with HasWord on every row.
        EXPECT_EQ(talk->GetHasWord(), c.hasWord);
    }
}

TEST(TalkWord, InterruptOnlyWithoutTheWordAndWhenAllowed)
{
    TTalkFixture f;
    auto talk = f.Talk();
    // A running talk from Talk holds the word, which forbids interrupting. Without the word, the
    // can-interrupt field decides.
    EXPECT_FALSE(talk->CanInterrupt());
    talk->SetHasWordField(false);
    EXPECT_TRUE(talk->CanInterrupt());
    talk->SetCanInterruptField(false);
    EXPECT_FALSE(talk->CanInterrupt());
}

// ---- commands

TEST(TalkCommands, OneAcknowledgedCommandAtATimeExceptTheEnd)
{
    TTalkFixture f;
    auto talk = f.Talk();
    // The call id becomes the Address of every command written, and the talk's IntNum becomes its
    // UserRef.
    talk->SetCallID(4711);

    // 'c' waits for an acknowledgement, so CanSendMsg stays false until it is taken.
    EXPECT_TRUE(talk->WriteCommand('c', "deal"));
    EXPECT_FALSE(talk->CanSendMsg());
    ASSERT_EQ(f.Sent.size(), 1u);
    EXPECT_EQ(f.Sent[0].Address, 4711);
    EXPECT_EQ(f.Sent[0].UserRef, talk->IntNum());

    // A second acknowledged letter is refused with an exception before anything reaches the
    // writer.
    try {
        talk->WriteCommand('m', "too early");
        FAIL() << "no error";
    } catch (const EKoviChatManagerError& e) {
        EXPECT_EQ(e.Message(), "Can't send new command \"m\", waiting for previous \"c\" command confirmation");
    }
    EXPECT_EQ(f.Sent.size(), 1u) << "nothing sent";
    EXPECT_EQ(talk->CommandToConfirm(), std::deque<char>{'c'});

    // Not acknowledged: leaves at once, waits for nothing.
    EXPECT_TRUE(talk->WriteCommand('v', ""));
    EXPECT_TRUE(talk->WriteCommand('M', ""));
    EXPECT_EQ(talk->CommandToConfirm(), std::deque<char>{'c'});

    // 'f' is let through while 'c' still waits and is queued behind it. That makes four writes so
    // far: c, v, M and f.
    EXPECT_TRUE(talk->WriteCommand('f', ""));
    EXPECT_EQ(f.Sent.size(), 4u);
    EXPECT_EQ(talk->CommandToConfirm(), (std::deque<char>{'c', 'f'}));

    // Acknowledgements are taken from the front. While 'f' is still queued, another acknowledged
    // letter such as 'w' is refused.
    EXPECT_EQ(talk->TakeConfirmedCommand(), 'c');
    EXPECT_THROW(talk->WriteCommand('w', ""), EKoviChatManagerError) << "the end still waits";
    EXPECT_EQ(talk->TakeConfirmedCommand(), 'f');
    EXPECT_TRUE(talk->CanSendMsg());
    // An empty queue yields '\0' rather than throwing.
    EXPECT_EQ(talk->TakeConfirmedCommand(), '\0');
}

TEST(TalkCommands, EveryAcknowledgedLetterBlocksTheNext)
{
    // Each of these eight letters is queued and blocks a following 'b'. A fresh fixture per letter
    // keeps the queues apart.
    for (char c : {'b', 'c', 'f', 'i', 'm', 't', 'u', 'w'}) {
        TTalkFixture f;
        auto talk = f.Talk();
        talk->WriteCommand(c, "");
        EXPECT_EQ(talk->CommandToConfirm(), std::deque<char>{c}) << c;
        EXPECT_THROW(talk->WriteCommand('b', ""), EKoviChatManagerError) << c;
    }
}

TEST(TalkCommands, TicketEditingIsAnnouncedOnlyInAConnectedRunningTalk)
{
    TTalkFixture f;
    auto talk = f.Talk();
    talk->SetTicketIsChanging(true); // not logged on here
    // Not logged on, so nothing reaches the writer, yet the flag still follows the setter.
    EXPECT_TRUE(f.Sent.empty());
    EXPECT_TRUE(talk->TicketIsChanging());
    talk->SetTicketIsChanging(false);
    EXPECT_FALSE(talk->TicketIsChanging());
}

TEST(TalkCommands, SendTimesOutAfterTenSeconds)
{
    const struct {
        qint64 ms;
        bool timedOut;
    } cases[] = {{0, false}, {9900, false}, {9999, false}, {10000, true}, {75000, true}};
    for (const auto& c : cases) {
        TTalkFixture f;
        auto talk = f.Talk();
        EXPECT_FALSE(talk->HasSendTimedOut());
        // The send is stamped with the fixture clock at this moment, so moving the clock
        // afterwards ages it without real waiting.
        talk->AddSendInfo(titOutText);
        f.Clock = f.Clock.addMSecs(c.ms);
        EXPECT_EQ(talk->HasSendTimedOut(), c.timedOut) << c.ms;
    }
}

TEST(TalkCommands, AnAcknowledgedSendNoLongerTimesOut)
{
    TTalkFixture f;
    auto talk = f.Talk();
    // Trace: the text is sent at 0 s, the give-word at 5 s, and the clock reaches 11 s. The text
    // is then 11 s old, so the talk has timed out. Removing the text leaves the give-word 6 s old,
    // which is in time. Four seconds later it is 10 s old and times out.
    talk->AddSendInfo(titOutText);
    f.Clock = f.Clock.addSecs(5);
    talk->AddSendInfo(titOutGiveWord);
    f.Clock = f.Clock.addSecs(6);
    talk->RemoveSendInfo(titOutBell); // none: nothing happens
    EXPECT_TRUE(talk->HasSendTimedOut());
    talk->RemoveSendInfo(titOutText);
    EXPECT_FALSE(talk->HasSendTimedOut());
    f.Clock = f.Clock.addSecs(4);
    EXPECT_TRUE(talk->HasSendTimedOut());
}

// ---- ticket holder

TEST(TalkTicketHolder, OnePreConfirmationAloneIsNotShown)
{
    TTalkFixture f;
    auto talk = f.Talk();
    const struct {
        CS stored;
        CS effective;
    } cases[] = {
        {{ctTheyPreConfirm, ctCanDecline}, {ctCanDecline}},
        {{ctWePreConfirm, ctWeAgreed}, {ctWeAgreed}},
        {{ctWePreConfirm, ctTheyPreConfirm}, {ctWePreConfirm, ctTheyPreConfirm}},
        {{}, {}},
    };
    // GetConfirmationStatus hides a pre-confirmation mark unless both sides hold one. A lone
    // ctTheyPreConfirm or ctWePreConfirm drops out, while the other flags stay.
    for (const auto& c : cases) {
        talk->SetConfirmationStatus(c.stored);
        EXPECT_EQ(talk->GetConfirmationStatus().ToBits(), c.effective.ToBits()) << int(c.stored.ToBits());
    }
}

TEST(TalkTicketHolder, ReadOnlyOutsideNegotiationOrOnceWeAgreed)
{
    TTalkFixture f;
    auto talk = f.Talk();
    // The ticket is editable in tsInit even with ctWeAgreed, and in tsTalk until we agree; their
    // agreement alone does not lock it. tsCall and tsIsFinished lock it.
    const struct {
        TTalkState state;
        CS status;
        bool readOnly;
    } cases[] = {
        {tsInit, {ctWeAgreed}, false}, {tsTalk, {}, false},      {tsTalk, {ctTheyAgreed}, false},
        {tsTalk, {ctWeAgreed}, true},  {tsCall, {}, true},       {tsIsFinished, {}, true},
    };
    for (const auto& c : cases) {
        talk->SetState(c.state);
        talk->SetConfirmationStatus(c.status);
        EXPECT_EQ(talk->IsTicketReadOnly(), c.readOnly) << int(c.state);
    }
    // With the fixture's defaults the counterparty details stay locked, while the private comment
    // stays editable.
    EXPECT_FALSE(talk->CanEditCpDetails());
    EXPECT_TRUE(talk->CanEditPrivateComment());
}

TEST(TalkTicketHolder, DetailsWithTheBrokerLockOnAnyMark)
{
    // With the broker as counterparty in FX, any effective mark locks the details: their agreement
    // or both pre-confirmations. A lone ctTheyPreConfirm does not, because the effective status
    // hides it. In spot that rule does not apply. With the default counterparty, only our
    // agreement or both pre-confirmations lock.
    const struct {
        const char* cp;
        TDealType dealType;
        CS status;
        bool canEdit;
    } cases[] = {
        {"KOVI CURR", dtFX, {}, true},
        {"KOVI CURR", dtFX, {ctTheyAgreed}, false},
        {"KOVI CURR", dtFX, {ctWePreConfirm, ctTheyPreConfirm}, false},
        {"KOVI CURR", dtFX, {ctTheyPreConfirm}, true}, // alone it does not count
        {"KOVI CURR", dtSpot, {ctTheyAgreed}, true},
        {"CP BANK", dtFX, {ctTheyAgreed}, true},
        {"CP BANK", dtFX, {ctWeAgreed}, false},
        {"CP BANK", dtFX, {ctWePreConfirm, ctTheyPreConfirm}, false},
    };
    for (const auto& c : cases) {
        TTalkFixture f;
        auto talk = f.Talk(dOutgoing, c.dealType, c.cp);
        talk->SetConfirmationStatus(c.status);
        EXPECT_EQ(talk->CanEditDetails(), c.canEdit) << c.cp << int(c.dealType) << int(c.status.ToBits());
        // Whatever the row, losing the word forbids editing details.
        talk->SetHasWordField(false);
        EXPECT_FALSE(talk->CanEditDetails());
    }
}

TEST(TalkTicketHolder, OwnDetailsRequiredWhenWeAreTheBrokerInFx)
{
    TTalkFixture f;
    auto fx = f.Talk(dOutgoing, dtFX);
    auto repo = f.Talk(dOutgoing, dtRepo);
    // Own details are required only once our firm carries the broker's short name in an FX deal.
    // The repo talk, checked after the rename, is still not required.
    EXPECT_FALSE(fx->IsDetails1Required());
    fx->ThisFirm()->SetNames("KOVI CURR", QString());
    EXPECT_TRUE(fx->IsDetails1Required());
    EXPECT_FALSE(repo->IsDetails1Required());
}

TEST(TalkTicketHolder, QuroExecutionNeedsBothAgreedFxWithTheBroker)
{
    TTalkFixture f;
    auto withBroker = f.Talk(dOutgoing, dtFXSwap, "KOVI CURR");
    auto withBank = f.Talk(dOutgoing, dtFX, "CP BANK");
    for (auto* t : {withBroker.get(), withBank.get()})
        t->SetConfirmationStatus({ctWeAgreed, ctTheyAgreed});
    // The check needs both agreement flags, the broker as counterparty and a deal type this row
    // satisfies with dtFXSwap. A different counterparty, a single flag or no firm all give false.
    EXPECT_TRUE(withBroker->QuroExecution());
    EXPECT_FALSE(withBank->QuroExecution());
    withBroker->SetConfirmationStatus({ctWeAgreed});
    EXPECT_FALSE(withBroker->QuroExecution());
    auto noFirm = f.Talk(dOutgoing, dtFX);
    noFirm->SetCpFirm(nullptr);
    noFirm->SetConfirmationStatus({ctWeAgreed, ctTheyAgreed});
    EXPECT_FALSE(noFirm->QuroExecution());
}

// ---- captured trades

TEST(TalkTrades, CollectedByServerTalkNumber)
{
    TTalkFixture f;
    // Trades 1 and 3 belong to server talk 12, trade 2 to talk 15, trade 4 to -1 and trade 5 to 0.
    // Since -1 is the id of an unnumbered talk, that talk must not pick up trade 4.
    for (auto [no, talkID] : {std::pair{1, 12}, {2, 15}, {3, 12}, {4, -1}, {5, 0}})
        f.Manager.FindOrAddTrade(no)->SetTalk(talkID, nullptr);

    auto talk = f.Talk();
    EXPECT_TRUE(talk->CapturedTrades().empty()) << "an unnumbered talk has no trades, not those of no talk";
    talk->SetTalkID(12);
    // With a null trade the list is rebuilt from the manager's trades, giving trades 1 and 3, and
    // no blotter update is raised.
    talk->UpdateCapturedTrade(nullptr, true);
    ASSERT_EQ(talk->CapturedTrades().size(), 2u);
    EXPECT_EQ(talk->CapturedTrades()[0]->TradeNo(), 1);
    EXPECT_EQ(talk->CapturedTrades()[1]->TradeNo(), 3);
    EXPECT_EQ(f.BlotterUpdates, 0);

    TKoviChatTrade* moved = f.Manager.FindOrAddTrade(2);
    // Passing a trade with true adds it even though its own talk id is 15. Adding it twice keeps
    // one entry.
    talk->UpdateCapturedTrade(moved, true);
    talk->UpdateCapturedTrade(moved, true);
    EXPECT_EQ(talk->CapturedTrades().size(), 3u) << "a trade is listed once";
    talk->UpdateCapturedTrade(f.Manager.FindOrAddTrade(1), false);
    EXPECT_EQ(talk->CapturedTrades().size(), 2u);
    // All three calls with a trade raised a blotter update, including the repeated add.
    EXPECT_EQ(f.BlotterUpdates, 3);
}

} // namespace
