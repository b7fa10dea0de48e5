// Messages fed straight to a manager that is not logged on: the look-ups, the failures, and the
// impossible input that must cost nothing but an error.
#include "talk_fixture.h"

#include "protocol/data_bodies.h"
#include "protocol/data_bodies_talks.h"
#include "protocol/data_bodies_trades.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The frame header takes its length from the body. Address and reference default to 0, and flags
// default to cfOk unless a failure is being built.
TKoviChatFrame Frame(TChatMsgType type, QByteArray body = {}, int32_t address = 0, int32_t ref = 0,
                     uint8_t flags = cfOk)
{
    TChatMsgHdr h;
    h.MsgType = uint8_t(type);
    h.Flags = flags;
    h.Address = address;
    h.Ref = ref;
    h.MsgLen = int32_t(body.size());
    return TKoviChatFrame(h, std::move(body));
}

// A list reply as the transport hands it on: the envelope in native order.
template <class T>
QByteArray NativeList(const std::vector<T>& records, int recSize = T::kSize)
{
    // The list header starts zeroed. The record count sits at offset 0 and the record size at
    // offset 4, both in native byte order.
    QByteArray body(kListHeaderSize, '\0');
    const int32_t count = int32_t(records.size());
    std::memcpy(body.data(), &count, 4);
    std::memcpy(body.data() + 4, &recSize, 4);
    // Each encoded record is cut to recSize. For example, 9 gives 9-byte records, which the
    // manager must reject as a whole list.
    for (const T& r : records)
        body += r.Encode().left(recSize);
    return body;
}

// Builds a talk-list row from caller at VOLGA to callee at URAL, with each user name set to the
// lower-cased id.
TCMTalkTable Record(int talkNo, char status, const QString& caller = "SMIRNOV", const QString& callee = "ORLOV")
{
    TCMTalkTable r;
    r.TalkNo = talkNo;
    r.StartDate = QDateTime(QDate(2024, 3, 15), QTime(9, 30));
    r.Status = status;
    r.User1.UserID = caller;
    r.User1.UserName = caller.toLower();
    r.Firm1.FirmID = "VOLGA";
    r.User2.UserID = callee;
    r.User2.UserName = callee.toLower();
    r.Firm2.FirmID = "URAL";
    r.Subject = "EUR";
    return r;
}

struct TDispatch : testing::Test, TTalkFixture {
    int Errors = 0;
    // The event names are recorded in the order the manager raises them.
    std::vector<QString> Events;

    TDispatch()
    {
        Manager.OnError = [this](TKoviChatManager*) { ++Errors; };
        Manager.OnCancelCall = [this](TKoviChatManager*, TKoviChatTalk*) { Events.push_back("cancel"); };
        Manager.OnIncomingCall = [this](TKoviChatManager*, TKoviChatTalk*) { Events.push_back("incoming"); };
        Manager.OnCallEnd = [this](TKoviChatManager*, TKoviChatTalk*) { Events.push_back("end"); };
    }
    // The frame is handed over with no connection object, as it would be for a manager that is not
    // logged on.
    void Feed(const TKoviChatFrame& f) { Manager.HandleFrame(nullptr, f); }
    // Feeds a ring addressed to the given call number and returns the talk found under that
    // number. The result is null if the ring created none.
    TKoviChatTalk* Ring(int32_t callID)
    {
        TCMRingStart ring;
        ring.Caller.UserID = "SMIRNOV";
        ring.Firm.FirmID = "VOLGA";
        ring.Subject = "USD";
        Feed(Frame(cmAsyncRingStart, ring.Encode(), callID));
        return Manager.FindTalk(callID, TKoviChatManager::tkCallID);
    }
};

TEST_F(TDispatch, ARingThatStopsUnansweredEndsRejected)
{
    TKoviChatTalk* talk = Ring(5);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->State(), tsCall);
    EXPECT_EQ(talk->CpFirm(), Manager.FindFirm("VOLGA"));
    Feed(Frame(cmAsyncRingStop, {}, 5));
    // A ring that stops unanswered raises cancel and then end after its incoming event. It also
    // resets the call number to -1 and moves the talk to the finished list.
    EXPECT_EQ(Events, (std::vector<QString>{"incoming", "cancel", "end"}));
    EXPECT_EQ(talk->State(), tsIsRejected);
    EXPECT_EQ(talk->CallID(), -1);
    EXPECT_EQ(Manager.FinishedTalks().size(), 1u);
}

TEST_F(TDispatch, RingingCallsAreFoundNewestFirstAndStayWhileOffline)
{
    TKoviChatTalk* first = Ring(5);
    TKoviChatTalk* second = Ring(6);
    // Index 0 is the newest ring. Indexes past the end or below zero give null.
    EXPECT_EQ(Manager.FindIncomingCall(0), second);
    EXPECT_EQ(Manager.FindIncomingCall(1), first);
    EXPECT_EQ(Manager.FindIncomingCall(2), nullptr);
    EXPECT_EQ(Manager.FindIncomingCall(-1), nullptr);
    EXPECT_EQ(Manager.GetActiveTalksCnt(false), 0);
    EXPECT_EQ(Manager.GetActiveTalksCnt(true), 2);
    // Without a connection, refusing changes nothing, and the ring stays in the call state.
    Manager.StopTalk(first, true); // not connected: nothing
    EXPECT_EQ(first->State(), tsCall);
    EXPECT_EQ(Events, (std::vector<QString>{"incoming", "incoming"}));
}

TEST_F(TDispatch, AHangUpAfterBothConfirmedClosesTheDealFromTheirSide)
{
    struct TCase {
        TConfirmationStatus Status;
        bool Marked;
    };
    // Only both confirmations without an open pre-confirmation make the hang-up add an incoming
    // confirm finish mark.
    for (const TCase& c : {TCase{{ctWeAgreed, ctTheyAgreed}, true}, TCase{{ctWeAgreed}, false},
                           TCase{{ctTheyAgreed}, false}, TCase{{ctWeAgreed, ctTheyAgreed, ctWePreConfirm}, false}}) {
        TKoviChatTalk* talk = Ring(5);
        ASSERT_NE(talk, nullptr);
        // The rung talk is forced into the talking state, as if it had been answered, before the
        // hang-up arrives.
        talk->SetState(tsTalk);
        talk->SetConfirmationStatus(c.Status);
        const int before = talk->GetTalkItemsCount();
        Feed(Frame(cmAsyncHangup, {}, 5));
        EXPECT_EQ(talk->State(), tsIsFinished);
        ASSERT_EQ(talk->GetTalkItemsCount(), before + (c.Marked ? 1 : 0));
        if (c.Marked) {
            TTalkItemType type;
            QDateTime when;
            talk->GetTalkItem(before, type, when);
            EXPECT_EQ(type, titInConfirmFinMark);
        }
    }
}

TEST_F(TDispatch, TheHangUpReplyCancelsOnlyAWithdrawnCall)
{
    for (const TTalkState state : {tsIsInterrupted, tsTalk}) {
        Events.clear();
        auto owned = std::make_unique<TKoviChatTalk>(&Manager, true);
        TKoviChatTalk* talk = owned.get();
        Manager.MakeCall(std::move(owned), 0);
        // The reply's reference is the talk's internal number, which matches the reply to the
        // talk. The reply's address, 40, becomes the call number.
        Feed(Frame(cmCall, {}, 40, talk->IntNum()));
        EXPECT_EQ(talk->CallID(), 40);
        talk->SetState(state);
        Feed(Frame(cmHangup, {}, 40, talk->IntNum()));
        const bool withdrawn = state == tsIsInterrupted;
        // The hang-up reply cancels only a call already marked interrupted, raising cancel and
        // then end. A talk in progress just finishes, with end alone.
        EXPECT_EQ(talk->State(), withdrawn ? tsIsCancelled : tsIsFinished);
        const std::vector<QString> expected = withdrawn ? std::vector<QString>{"cancel", "end"}
                                                        : std::vector<QString>{"end"};
        EXPECT_EQ(Events, expected);
    }
}

TEST_F(TDispatch, MessagesForCallsNobodyPlacedRaiseAndLoseNoTalk)
{
    TKoviChatTalk* talk = Ring(5);
    ASSERT_NE(talk, nullptr);
    // A pickup for call 99 and an answer reply with an unmatched reference both throw. Ring stops
    // and refusals for unknown calls are dropped silently.
    EXPECT_THROW(Feed(Frame(cmAsyncPickup, TCMPickup{}.Encode(), 99)), EKoviChatManagerError);
    EXPECT_THROW(Feed(Frame(cmAnswer, TCMAnswerReply{7}.Encode(), 0, 12345)), EKoviChatManagerError);
    Feed(Frame(cmAsyncRingStop, {}, 99)); // ignored
    Feed(Frame(cmAsyncCallRefused, TCMCallRefused{}.Encode(), 99)); // ignored
    EXPECT_EQ(Manager.ActiveTalks().size(), 1u);

    Feed(Frame(cmAsyncRingStop, {}, 5));
    // A late hang-up for the ended talk is normal (both sides ended at once); one for a call id
    // this session never saw is not.
    EXPECT_NO_THROW(Feed(Frame(cmAsyncHangup, {}, 5)));
    // The talk for call 5 has already ended, so its late hang-up passes. Call 6 never rang, so its
    // hang-up throws.
    EXPECT_THROW(Feed(Frame(cmAsyncHangup, {}, 6)), EKoviChatManagerError);
    EXPECT_EQ(Manager.FinishedTalks().size(), 1u);
    EXPECT_EQ(talk->State(), tsIsRejected);
}

TEST_F(TDispatch, AShortBodyIsRefusedWhole)
{
    // Nine bytes are too short for a ring start. The body is refused whole and no talk is created.
    EXPECT_THROW(Feed(Frame(cmAsyncRingStart, QByteArray(9, 'x'), 3)), EKoviChatManagerError);
    EXPECT_TRUE(Manager.ActiveTalks().empty());
}

TEST_F(TDispatch, AFailedCallReplyEndsTheTalkAndReportsTheServersText)
{
    auto talk = std::make_unique<TKoviChatTalk>(&Manager, true);
    TKoviChatTalk* raw = talk.get();
    Manager.MakeCall(std::move(talk), 0);
    EXPECT_EQ(raw->State(), tsCall);
    // A reply flagged cfBad cancels the call and raises one OnError. The error text names the
    // command.
    Feed(Frame(cmCall, QByteArray("Nobody to answer"), 0, raw->IntNum(), cfBad));
    EXPECT_EQ(raw->State(), tsIsCancelled);
    EXPECT_EQ(Errors, 1);
    EXPECT_TRUE(Manager.LastErrMsg().contains("cmCall")) << Manager.LastErrMsg().toStdString();
    EXPECT_TRUE(Manager.ActiveTalks().empty());
}

TEST_F(TDispatch, TheTalkListPlacesColleaguesTalksAndRepeatsNothing)
{
    // The frame address, 4, becomes the talk-list sequence number. The status letters map as 'A'
    // to talking and 'R' to rejected, and an unknown letter such as 'Z' ends the talk.
    Feed(Frame(cmTalks, NativeList(std::vector{Record(10, 'A'), Record(11, 'Z'), Record(12, 'R')}), 4));
    EXPECT_EQ(Manager.TalksSeqNum(), 4);
    EXPECT_TRUE(Manager.ActiveTalks().empty()) << "nobody here is a party";
    ASSERT_EQ(Manager.FinishedTalks().size(), 3u);
    EXPECT_EQ(Manager.FindFinishedTalk(10)->State(), tsTalk);
    EXPECT_EQ(Manager.FindFinishedTalk(11)->State(), tsIsFinished) << "a letter outside the table ends it";
    EXPECT_EQ(Manager.FindFinishedTalk(12)->State(), tsIsRejected);
    // Neither party belongs to this manager, so the talk is seen from the caller's side: its own
    // firm is VOLGA and its counterparty is ORLOV.
    EXPECT_EQ(Manager.FindFinishedTalk(10)->CpUserID(), "ORLOV") << "between other firms: seen from the caller";
    EXPECT_EQ(Manager.FindFinishedTalk(10)->ThisFirm(), Manager.FindFirm("VOLGA"));
    EXPECT_TRUE(Changes.empty());

    Feed(Frame(cmTalks, NativeList(std::vector{Record(10, 'A')}), 5));
    EXPECT_TRUE(Changes.empty()) << "an unchanged record raises nothing";
    TCMTalkTable ended = Record(10, 'F');
    ended.EndDate = QDateTime(QDate(2024, 3, 15), QTime(9, 45));
    // A record for the same talk number updates that talk in place. The added end date and 'F'
    // produce one tnNone notification and no duplicate talk.
    Feed(Frame(cmTalks, NativeList(std::vector{ended}), 6));
    EXPECT_EQ(Changes, std::vector<TTalkNotification>{tnNone});
    EXPECT_EQ(Manager.FindFinishedTalk(10)->State(), tsIsFinished);
    EXPECT_EQ(Manager.FinishedTalks().size(), 3u);
}

// A call refused here keeps the number 0 until the list names the talk a colleague then held.
TEST_F(TDispatch, ARefusedRingIsTakenUpAsTheColleaguesTalkAndFoundByItsNewNumber)
{
    TKoviChatTalk* ring = Ring(7);
    ASSERT_NE(ring, nullptr);
    TCMRefuseCallReply refused;
    // The refusal reply carries talk number 0, so the ring is kept in the finished list under 0.
    refused.TalkNo = 0;
    Feed(Frame(cmRefuseCall, refused.Encode(), 7, ring->IntNum()));
    ASSERT_EQ(Manager.FindFinishedTalk(0), ring);

    // The list record with caller SMIRNOV is matched to the ring refused under 0. The talk is
    // renumbered to 20 and raises tnTalkRefine instead of being added again.
    Feed(Frame(cmTalks, NativeList(std::vector{Record(20, 'A', "SMIRNOV", "KOZLOVA")}), 3));
    EXPECT_EQ(Manager.FinishedTalks().size(), 1u) << "no second talk for it";
    EXPECT_EQ(Manager.FindFinishedTalk(20), ring);
    EXPECT_EQ(Manager.FindFinishedTalk(0), nullptr);
    EXPECT_EQ(Changes.back(), tnTalkRefine);
}

TEST_F(TDispatch, ImpossibleTalkListsAndBodiesCostNothing)
{
    // With 9-byte records, the whole list is dropped. A 3-byte body, too short for the list
    // header, is dropped the same way.
    Feed(Frame(cmTalks, NativeList(std::vector{Record(10, 'A')}, 9), 4));
    EXPECT_TRUE(Manager.FinishedTalks().empty()) << "records of 9 bytes";
    Feed(Frame(cmTalks, QByteArray(3, '\x7f'), 5));
    EXPECT_TRUE(Manager.FinishedTalks().empty());

    Feed(Frame(cmTalks, NativeList(std::vector{Record(10, 'A')}), 6));
    Feed(Frame(cmTalkBody, QByteArray("no terminator anywhere"), 10));
    Feed(Frame(cmTalkBody, QByteArray("x"), 777)); // an unknown talk number
    // Across the two bodies, one with no terminator and one for unknown talk 777, exactly one
    // blotter update is raised, and no talk is added.
    EXPECT_EQ(BlotterUpdates, 1);
    EXPECT_EQ(Manager.FinishedTalks().size(), 1u);
}

TEST_F(TDispatch, ASecondFirmListKeepsTheFirmsTalksPointAt)
{
    TKoviChatTalk* talk = Ring(5);
    ASSERT_NE(talk, nullptr);
    TKoviChatFirm* volga = talk->CpFirm();
    TFirmTable v{"VOLGA", "Volga Credit Bank", "VOLGACB"};
    TFirmTable u{"URAL", "Ural Investment Bank", "URINVEST"};
    // A new firm list updates the existing firm object, so talks keep pointing at it. The firm's
    // index follows its position in the list, and a firm missing from a later list is removed.
    Feed(Frame(cmFirms, NativeList(std::vector{u, v})));
    EXPECT_EQ(Manager.FindFirm("VOLGA"), volga);
    EXPECT_EQ(volga->Index(), 1);
    EXPECT_EQ(volga->ShortName(), "VOLGACB");
    Feed(Frame(cmFirms, NativeList(std::vector{v})));
    EXPECT_EQ(Manager.FindFirm("VOLGA"), volga);
    EXPECT_EQ(volga->Index(), 0);
    EXPECT_EQ(Manager.FindFirm("URAL"), nullptr);

    TCMFirmStatusTable online{"VOLGA", 'A'};
    // The status of the unknown firm NOBODY is ignored. The frame address, 8, becomes the
    // firm-status sequence number.
    Feed(Frame(cmFirmStatus, NativeList(std::vector{online, TCMFirmStatusTable{"NOBODY", 'A'}}), 8));
    EXPECT_TRUE(volga->Online());
    EXPECT_EQ(Manager.FirmsStatusSeqNum(), 8);
}

TEST_F(TDispatch, TradesJoinTheirTalksAndTakeTheirTicketsFromTheirBodies)
{
    Feed(Frame(cmTalks, NativeList(std::vector{Record(10, 'F'), Record(11, 'F')}), 1));
    TCMTradeTable rec;
    rec.TradeNo = 7;
    rec.TalkNo = 10;
    rec.Status = 'F';
    rec.Firm.FirmID = "VOLGA";
    rec.CpFirmID = "URAL";
    rec.CpFirmShort = "URINVEST";
    TCMTradeTable fromNoTalk = rec;
    fromNoTalk.TradeNo = 3;
    fromNoTalk.TalkNo = 0;
    Feed(Frame(cmTrades, NativeList(std::vector{rec, fromNoTalk}), 9));
    EXPECT_EQ(Manager.TradesSeqNum(), 9);
    ASSERT_EQ(Manager.Trades().size(), 2u);
    // Trades are kept ordered by trade number, so trade 3 comes first. A talk number of 0 links
    // the trade to no talk.
    EXPECT_EQ(Manager.Trades()[0]->TradeNo(), 3) << "kept in number order";
    TKoviChatTrade* trade = Manager.Trades()[1].get();
    EXPECT_EQ(trade->Talk(), Manager.FindFinishedTalk(10));
    EXPECT_EQ(Manager.FindFinishedTalk(10)->CapturedTrades(), std::vector<TKoviChatTrade*>{trade});
    EXPECT_EQ(trade->CpFirm(), Manager.FindFirm("URAL"));
    EXPECT_EQ(trade->Status(), trConfirmed);
    EXPECT_EQ(Manager.Trades()[0]->Talk(), nullptr);

    // Changing the talk number moves the trade from talk 10's captured list to talk 11's.
    rec.TalkNo = 11; // moved to another talk
    Feed(Frame(cmTrades, NativeList(std::vector{rec}), 10));
    EXPECT_TRUE(Manager.FindFinishedTalk(10)->CapturedTrades().empty());
    EXPECT_EQ(Manager.FindFinishedTalk(11)->CapturedTrades(), std::vector<TKoviChatTrade*>{trade});

    std::vector<TKoviChatTrade*> changed;
    Manager.OnTradeChanged = [&](TKoviChatManager*, TKoviChatTrade* t) { changed.push_back(t); };
    // Trade bodies are addressed by trade number. The body for trade 8 is dropped because no such
    // trade exists, and the body for 7 sets the ticket's deal type to FX.
    Feed(Frame(cmTradeBody, QByteArray(R"({"DEAL":"FX"})"), 7));
    Feed(Frame(cmTradeBody, QByteArray(R"({"DEAL":"FX"})"), 8)); // no such trade: dropped
    EXPECT_EQ(changed, std::vector<TKoviChatTrade*>{trade});
    EXPECT_TRUE(trade->HasTicket());
    EXPECT_EQ(trade->Ticket()->DealType(), dtFX);
}

TEST_F(TDispatch, ImpossibleTradeRecordsAndBodiesLoseNoTrade)
{
    TCMTradeTable rec;
    rec.TradeNo = 5;
    rec.TalkNo = 99; // no such talk here
    rec.Status = 'x';
    rec.Firm.FirmID = "VOLGA";
    TCMTradeTable again = rec;
    again.Status = 'M';
    // The same trade number twice in one list updates the single trade, so the later status 'M'
    // wins. Talk number 99 is kept even though no such talk exists.
    Feed(Frame(cmTrades, NativeList(std::vector{rec, again}), 2));
    ASSERT_EQ(Manager.Trades().size(), 1u) << "a repeated number updates the one trade";
    TKoviChatTrade* trade = Manager.Trades()[0].get();
    EXPECT_EQ(trade->Status(), trMatched);
    EXPECT_EQ(trade->TalkID(), 99);
    EXPECT_EQ(trade->Talk(), nullptr);

    Feed(Frame(cmTrades, NativeList(std::vector{rec}), 3));
    EXPECT_EQ(trade->Status(), trUnknown) << "a letter outside the table";
    // A body that is not valid JSON still gives the trade a ticket, with an unknown deal type. A
    // JSON array throws EInvalidCast.
    Feed(Frame(cmTradeBody, QByteArray("{not json"), 5));
    EXPECT_TRUE(trade->HasTicket());
    EXPECT_EQ(trade->Ticket()->DealType(), dtUnknown);
    EXPECT_THROW(Feed(Frame(cmTradeBody, QByteArray("[1, 2]"), 5)), EInvalidCast);
    EXPECT_EQ(Manager.Trades().size(), 1u);
}

TEST(CaptureTradeBody, NamesEachPartyByIdElseByItsOtherFields)
{
    TKoviChatCounterparty both{"VOLGA", "VOLGACB", "Volga Credit Bank", "SMIRNOV", "Smirnov", "s@volga"};
    // When ids are present, only the firm and user ids are filled. Code, name and user name stay
    // empty, and trConfirmed is sent as 'F'.
    const TCMCaptureTrade byID =
        TKoviChatManager::CaptureTradeBody(nullptr, 7, QDateTime(QDate(2024, 3, 15), QTime(0, 0)), both, trConfirmed, 12);
    EXPECT_EQ(byID.CpFirmID, "VOLGA");
    EXPECT_EQ(byID.CpFirmCode, QString());
    EXPECT_EQ(byID.CpFirmName, QString());
    EXPECT_EQ(byID.CpUserID, "SMIRNOV");
    EXPECT_EQ(byID.CpUserName, QString());
    EXPECT_EQ(byID.Status, 'F');
    EXPECT_EQ(byID.TalkNo, 12);
    EXPECT_EQ(byID.Ticket, QString()) << "no ticket, no JSON";

    TKoviChatCounterparty named{"", "VOLGACB", "Volga Credit Bank", "", "Smirnov", "s@volga"};
    TKoviChatTicket ticket(false);
    ticket.SetDealType(dtFX);
    // Without ids, the code, names and e-mail identify the parties instead. A ticket adds its deal
    // type and a non-empty JSON text.
    const TCMCaptureTrade byName = TKoviChatManager::CaptureTradeBody(&ticket, 7, QDateTime(), named, trOrderRejected, 0);
    EXPECT_EQ(byName.CpFirmID, QString());
    EXPECT_EQ(byName.CpFirmCode, "VOLGACB");
    EXPECT_EQ(byName.CpFirmName, "Volga Credit Bank");
    EXPECT_EQ(byName.CpUserName, "Smirnov");
    EXPECT_EQ(byName.CpUserEmail, "s@volga");
    EXPECT_EQ(byName.Status, 0) << "only E, F and C are sent";
    EXPECT_EQ(byName.DealType, "FX");
    EXPECT_FALSE(byName.Ticket.isEmpty());

    // The trade number is encoded as four bytes, most significant byte first. For example, 7
    // becomes 00 00 00 07.
    EXPECT_EQ(TCMCancelTrade{7}.Encode(), QByteArray("\0\0\0\7", 4));
}

} // namespace
