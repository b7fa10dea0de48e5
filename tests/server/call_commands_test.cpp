// Calls between dealers through the local server: ringing a firm, the first answer, refusals,
// withdrawing, a dealer leaving while a call rings or a talk runs, and refused requests.

#include "calls_fixture.h"

namespace {

const QString kCallFailed = QStringLiteral("call-command-failed");

} // namespace

TEST_F(CallsTest, CallRingsTheFirmAndTheFirstAnswerGetsTheTalk)
{
    TTestClient ivanov, petrova, jones, smith;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(petrova, QStringLiteral("PETROVA")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(smith, QStringLiteral("SMITH")));

    const int32_t id = PlaceCall(ivanov, QStringLiteral("BETA"), QStringLiteral("USD/RUB TOD"), 1);
    ASSERT_GT(id, 0);
    const TCMRingStart ring{UserBlock(QStringLiteral("IVANOV")), Firm(QStringLiteral("ALFA")), QStringLiteral("USD/RUB TOD"), 1};
    for (TTestClient* dealer : {&jones, &smith}) {
        const auto frame = Expect(*dealer, cmAsyncRingStart, id);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(DecodeBody<TCMRingStart>(frame->Content), ring);
    }
    ExpectNothingMore(petrova);

    smith.Send(cmAnswer, {}, 9, id);
    const auto answer = Expect(smith, cmAnswer, id, 9);
    ASSERT_NE(answer, nullptr);
    const int talkNo = DecodeBody<TCMAnswerReply>(answer->Content)->TalkNo;
    EXPECT_GT(talkNo, 0);
    const auto stop = Expect(jones, cmAsyncRingStop, id);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->Length(), 0);
    const auto pickup = Expect(ivanov, cmAsyncPickup, id);
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(DecodeBody<TCMPickup>(pickup->Content),
              (TCMPickup{talkNo, UserBlock(QStringLiteral("SMITH")), Firm(QStringLiteral("BETA"))}));

    // Every dealer of both firms learns of the new talk, after his own part in it.
    for (TTestClient* dealer : {&ivanov, &petrova, &jones, &smith}) {
        const TCMTalkTable record = ExpectTalkPush(*dealer, talkNo);
        EXPECT_EQ(record.Status, 'A');
        EXPECT_EQ(record.User1, UserBlock(QStringLiteral("IVANOV")));
        EXPECT_EQ(record.User2, UserBlock(QStringLiteral("SMITH")));
        EXPECT_FALSE(record.EndDate.isValid());
    }

    jones.Send(cmAnswer, {}, 10, id);
    ExpectFailed(jones, cmAnswer, 10, QStringLiteral("Call #%1 has already been answered").arg(id));

    WaitForEvent(QStringLiteral("call conn=1 call=%1 user=\"IVANOV\" firm=\"BETA\" subject=\"USD/RUB TOD\" flags=1 ringing=2").arg(id));
    WaitForEvent(QStringLiteral("ring conn=3 call=%1 user=\"JONES\"").arg(id));
    WaitForEvent(QStringLiteral("answer conn=4 call=%1 user=\"SMITH\" talk=%2").arg(id).arg(talkNo));
    WaitForEvent(QStringLiteral("talk-status talk=%1 status=A seq=1 pushed=4").arg(talkNo));
}

TEST_F(CallsTest, CallToANamedDealerRingsOnlyHim)
{
    TTestClient ivanov, jones, smith;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(smith, QStringLiteral("SMITH")));
    const int32_t id = PlaceCall(ivanov, QStringLiteral("BETA"), QStringLiteral("Depo"), 0, QStringLiteral("jones"));
    Expect(jones, cmAsyncRingStart, id);
    ExpectNothingMore(smith);
}

TEST_F(CallsTest, CallToOnesOwnFirmRingsAtTheCallerToo)
{
    TTestClient ivanov, petrova;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(petrova, QStringLiteral("PETROVA")));
    const int32_t id = PlaceCall(ivanov, QStringLiteral("ALFA"));
    Expect(ivanov, cmAsyncRingStart, id);
    Expect(petrova, cmAsyncRingStart, id);

    ivanov.Send(cmAnswer, {}, 9, id);
    ExpectFailed(ivanov, cmAnswer, 9, QStringLiteral("You cannot answer your own call"));
    ivanov.Send(cmRefuseCall, QByteArray(30, '\0'), 27, id);
    ExpectFailed(ivanov, cmRefuseCall, 27, QStringLiteral("You cannot refuse your own call"));

    petrova.Send(cmAnswer, {}, 9, id);
    const auto answer = Expect(petrova, cmAnswer, id, 9);
    ASSERT_NE(answer, nullptr);
    const int talkNo = DecodeBody<TCMAnswerReply>(answer->Content)->TalkNo;
    // The caller's client looks both up by the call id: his own ring must be gone before the pickup.
    Expect(ivanov, cmAsyncRingStop, id);
    Expect(ivanov, cmAsyncPickup, id);
    // One firm on both sides: one push each.
    ExpectTalkPush(ivanov, talkNo);
    ExpectTalkPush(petrova, talkNo);
    ExpectNothingMore(ivanov);
    ExpectNothingMore(petrova);
}

TEST_F(CallsTest, CallRefusedByEveryRingingDealer)
{
    TTestClient ivanov, jones, smith;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(smith, QStringLiteral("SMITH")));
    const auto refuse = [](TTestClient& dealer, int32_t id, const QString& reason) {
        QByteArray body(30, '\0');
        WriteFixedText(body.data(), 30, reason);
        dealer.Send(cmRefuseCall, body, 27, id);
        const auto reply = Expect(dealer, cmRefuseCall, id, 27);
        return reply ? DecodeBody<TCMRefuseCallReply>(reply->Content)->TalkNo : -1;
    };

    struct TCase {
        QString LastReason;
        QString Why;
    };
    const TCase cases[] = {
        {QStringLiteral("Занят до 15:00"), QStringLiteral("Занят до 15:00")},
        {QString(), QStringLiteral("Call refused")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why.toStdString());
        const int32_t id = PlaceCall(ivanov, QStringLiteral("BETA"));
        Expect(jones, cmAsyncRingStart, id);
        Expect(smith, cmAsyncRingStart, id);

        // A colleague may still answer: no talk yet, and the caller hears nothing.
        EXPECT_EQ(refuse(jones, id, QStringLiteral("not me")), 0);
        ExpectNothingMore(ivanov);

        const int talkNo = refuse(smith, id, c.LastReason);
        EXPECT_GT(talkNo, 0);
        const auto refused = Expect(ivanov, cmAsyncCallRefused, id);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(DecodeBody<TCMCallRefused>(refused->Content), (TCMCallRefused{talkNo, c.Why}));
        for (TTestClient* dealer : {&ivanov, &jones, &smith}) {
            const TCMTalkTable record = ExpectTalkPush(*dealer, talkNo);
            EXPECT_EQ(record.Status, 'R');
            EXPECT_EQ(record.User2, UserBlock(QStringLiteral("SMITH")));
            EXPECT_TRUE(record.EndDate.isValid());
        }
        smith.Send(cmAnswer, {}, 9, id);
        ExpectFailed(smith, cmAnswer, 9, QStringLiteral("Call #%1 has ended").arg(id));
        WaitForEvent(QStringLiteral("call-refused call=%1 talk=%2 why=\"%3\"").arg(id).arg(talkNo).arg(c.Why));
    }
}

TEST_F(CallsTest, CallerWithdrawsARingingCall)
{
    TTestClient ivanov, jones, smith;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(smith, QStringLiteral("SMITH")));
    const int32_t id = PlaceCall(ivanov, QStringLiteral("BETA"));
    Expect(jones, cmAsyncRingStart, id);
    Expect(smith, cmAsyncRingStart, id);

    ivanov.Send(cmHangup, {}, 6, id);
    const auto reply = Expect(ivanov, cmHangup, id, 6);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Length(), 0);
    Expect(jones, cmAsyncRingStop, id);
    Expect(smith, cmAsyncRingStop, id);

    jones.Send(cmAnswer, {}, 9, id);
    ExpectFailed(jones, cmAnswer, 9, QStringLiteral("Call #%1 has ended").arg(id));
    ivanov.Send(cmHangup, {}, 6, id);
    ExpectFailed(ivanov, cmHangup, 6, QStringLiteral("Call #%1 has ended").arg(id));

    // A call that never ran is no talk.
    const TTalkList talks = AskTalks(ivanov, 0);
    EXPECT_EQ(talks.SeqNum, 0);
    EXPECT_TRUE(talks.Records.empty());
    WaitForEvent(QStringLiteral("call-withdrawn call=%1 reason=hangup stopped=2").arg(id));
}

TEST_F(CallsTest, DealerLeavingARunningTalk)
{
    enum class TLeave { Drop, Logoff };
    for (const TLeave leave : {TLeave::Drop, TLeave::Logoff}) {
        SCOPED_TRACE(leave == TLeave::Drop ? "drop" : "logoff");
        TTestClient ivanov, jones;
        ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
        ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
        const TRunningTalk talk = OpenTalk(ivanov, jones, QStringLiteral("BETA"));
        ASSERT_GT(talk.TalkNo, 0);

        SendTalkMessage(jones, talk.CallID, 'm', "hi");
        Expect(jones, cmMessage, talk.CallID, 12);
        const auto phrase = Expect(ivanov, cmAsyncMessage, talk.CallID);
        ASSERT_NE(phrase, nullptr);

        if (leave == TLeave::Drop)
            ivanov.Drop();
        else
            ivanov.Send(cmLogoff, {}, 2);

        // The caller's side is gone: a connection-lost record from his side, then the hang-up.
        const auto lost = Expect(jones, cmAsyncMessage, talk.CallID);
        ASSERT_NE(lost, nullptr);
        ASSERT_EQ(lost->Length(), 9);
        EXPECT_EQ(lost->Content.at(8), 'l');
        const auto hangup = Expect(jones, cmAsyncHangup, talk.CallID);
        ASSERT_NE(hangup, nullptr);
        EXPECT_EQ(hangup->Length(), 0);
        const TCMTalkTable record = ExpectTalkPush(jones, talk.TalkNo);
        EXPECT_EQ(record.Status, 'F');
        EXPECT_TRUE(record.EndDate.isValid());

        const QByteArray body = BodyRecord(ReadBE64(phrase->Content.constData()), 'T', 'm', "hi") +
                                BodyRecord(ReadBE64(lost->Content.constData()), 'F', 'l', {});
        jones.Send(cmTalkBody, {}, 15, talk.TalkNo);
        const auto stored = Expect(jones, cmTalkBody, talk.TalkNo, 15);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Content.toHex(), body.toHex());
        SendTalkMessage(jones, talk.CallID, 'm', "still there?");
        ExpectFailed(jones, cmMessage, 12, QStringLiteral("Call #%1 has ended").arg(talk.CallID));

        // Back again: the talk and its body are still there.
        TTestClient again;
        ASSERT_NO_FATAL_FAILURE(LogOn(again, QStringLiteral("IVANOV")));
        const TTalkList list = AskTalks(again, 0);
        ASSERT_FALSE(list.Records.empty());
        EXPECT_EQ(list.Records.back(), record);
        again.Send(cmTalkBody, {}, 15, talk.TalkNo);
        const auto reloaded = Expect(again, cmTalkBody, talk.TalkNo, 15);
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(reloaded->Content.toHex(), body.toHex());
        WaitForEvent(QStringLiteral("talk-end call=%1 talk=%2 reason=disconnected user=\"IVANOV\"").arg(talk.CallID).arg(talk.TalkNo));
    }
}

TEST_F(CallsTest, RingingCallsWhenADealerLeaves)
{
    TTestClient ivanov, jones, smith, kozlov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(smith, QStringLiteral("SMITH")));
    ASSERT_NO_FATAL_FAILURE(LogOn(kozlov, QStringLiteral("KOZLOV")));

    // The caller leaves: his call stops ringing.
    const int32_t withdrawn = PlaceCall(ivanov, QStringLiteral("GAMMA"));
    Expect(kozlov, cmAsyncRingStart, withdrawn);
    ivanov.Drop();
    Expect(kozlov, cmAsyncRingStop, withdrawn);
    WaitForEvent(QStringLiteral("call-withdrawn call=%1 reason=disconnected stopped=1").arg(withdrawn));

    // The dealers it rings at leave one by one: the call rings on while one remains, and ends
    // refused when the last one goes.
    const int32_t id = PlaceCall(kozlov, QStringLiteral("BETA"));
    Expect(jones, cmAsyncRingStart, id);
    Expect(smith, cmAsyncRingStart, id);
    smith.Drop();
    ExpectNothingMore(kozlov);
    jones.Drop();
    const auto refused = Expect(kozlov, cmAsyncCallRefused, id);
    ASSERT_NE(refused, nullptr);
    const TCMCallRefused body = *DecodeBody<TCMCallRefused>(refused->Content);
    EXPECT_EQ(body.Why, QStringLiteral("Dealer disconnected"));
    const TCMTalkTable record = ExpectTalkPush(kozlov, body.TalkNo);
    EXPECT_EQ(record.Status, 'R');
    EXPECT_EQ(record.User2, UserBlock(QStringLiteral("JONES")));
}

TEST_F(CallsTest, BadCallRequestsAreRefusedAndTheCallRingsOn)
{
    TTestClient ivanov, petrova, jones, smith;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(petrova, QStringLiteral("PETROVA")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(smith, QStringLiteral("SMITH")));
    const int32_t id = PlaceCall(ivanov, QStringLiteral("BETA"));
    Expect(jones, cmAsyncRingStart, id);
    Expect(smith, cmAsyncRingStart, id);

    const auto call = [](const char* user, const char* firm) {
        return TCMCall{QString::fromLatin1(user), QString::fromLatin1(firm), QStringLiteral("x"), 0}.Encode();
    };
    struct TCase {
        TTestClient* From;
        TChatMsgType Type;
        int32_t Address;
        QByteArray Body;
        QString Text;
    };
    const TCase cases[] = {
        {&ivanov, cmCall, 0, QByteArray(10, '\0'), QStringLiteral("Malformed call request (10 bytes, 55 expected)")},
        {&ivanov, cmCall, 0, call("", "OMEGA"), QStringLiteral("Unknown firm OMEGA")},
        {&ivanov, cmCall, 0, call("", "GAMMA"), QStringLiteral("No dealer of GAMMA is logged on")},
        {&ivanov, cmCall, 0, call("ivanov", "ALFA"), QStringLiteral("You cannot call yourself")},
        {&ivanov, cmCall, 0, call("JONES", "GAMMA"), QStringLiteral("JONES is not a dealer of GAMMA")},
        {&ivanov, cmCall, 0, call("KOZLOV", "GAMMA"), QStringLiteral("KOZLOV is not logged on")},
        {&jones, cmAnswer, 999, {}, QStringLiteral("Unknown call #999")},
        {&petrova, cmAnswer, id, {}, QStringLiteral("Call #%1 does not ring here").arg(id)},
        {&jones, cmRefuseCall, id, QByteArray(3, '\0'), QStringLiteral("Malformed refusal (3 bytes, 30 expected)")},
        {&jones, cmHangup, id, {}, QStringLiteral("Call #%1 rings here: refuse it rather than hang up").arg(id)},
        {&petrova, cmHangup, id, {}, QStringLiteral("You are not a party of call #%1").arg(id)},
        {&ivanov, cmHangup, 999, {}, QStringLiteral("Unknown call #999")},
        {&ivanov, cmMessage, id, QByteArray("m"), QStringLiteral("Call #%1 has not been answered yet").arg(id)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        c.From->Send(c.Type, c.Body, 31, c.Address);
        ExpectFailed(*c.From, c.Type, 31, c.Text);
    }
    WaitForEvent(QStringLiteral("%1 conn=3 command=cmAnswer address=999 reason=\"Unknown call #999\"").arg(kCallFailed));

    jones.Send(cmAnswer, {}, 9, id);
    Expect(jones, cmAnswer, id, 9);
    Expect(smith, cmAsyncRingStop, id);
    Expect(ivanov, cmAsyncPickup, id);
}
