// Talks through the local server: talk commands relayed with the server's time stamps and kept in
// the talk's body, confirmations in the talk list, the list since a sequence number, and refused
// requests.

#include "calls_fixture.h"

#include "protocol/ansi.h"

#include <QDateTime>

// Each step sends one talk command and checks three things. The sender gets an empty reply under
// its own Ref 12. The other party gets the command relayed with the server's time stamp in front.
// A step with an Origin adds a record to the body the server must later hand out. The expected
// record is built from the relayed stamp, so the stored body has to carry exactly that stamp.
TEST_F(CallsTest, TalkCommandsAreRelayedAndTheReplayedOnesStored)
{
    TTestClient ivanov, petrova, jones;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(petrova, QStringLiteral("PETROVA")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    const TRunningTalk talk = OpenTalk(ivanov, jones, QStringLiteral("BETA"));
    ASSERT_GT(talk.TalkNo, 0);
    // The colleague is no party to the call, yet still receives the talk-list push for it, because
    // the firm's talk list changed.
    ExpectTalkPush(petrova, talk.TalkNo);

    // One talk command: its sender, the party that must receive the relay, the command letter and
    // its text.
    struct TStep {
        TTestClient* From;
        TTestClient* To;
        char Letter;
        QByteArray Text;
        char Origin; // in the stored body; 0: not stored
    };
    // In this table, stored commands from the caller's side have origin 'F' and stored ones from
    // the called side have 'T'. The uppercase letters and 'v' are not stored, so the expected body
    // ends with six records: w, m, t, i, b and f.
    const TStep steps[] = {
        {&ivanov, &jones, 'w', {}, 'F'},
        {&jones, &ivanov, 'W', {}, 0},
        {&jones, &ivanov, 'm', ansi::FromUnicode(QStringLiteral("Привет, 10 по 92.50")), 'T'},
        {&ivanov, &jones, 'M', {}, 0},
        {&ivanov, &jones, 'v', {}, 0},
        {&ivanov, &jones, 't', QByteArray("RATE\x04OLD\x04\x04NEW\x04" "92.50"), 'F'},
        {&jones, &ivanov, 'T', {}, 0},
        {&jones, &ivanov, 'i', {}, 'T'},
        {&ivanov, &jones, 'I', QByteArray("A"), 0},
        {&jones, &ivanov, 'b', {}, 'T'},
        {&ivanov, &jones, 'B', {}, 0},
        {&jones, &ivanov, 'f', {}, 'T'},
        {&ivanov, &jones, 'F', {}, 0},
    };
    QByteArray body;
    for (const TStep& step : steps) {
        SCOPED_TRACE(std::string(1, step.Letter));
        // Read before sending, in whole seconds, so a stamp made within the same second still
        // meets the lower bound checked below.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        SendTalkMessage(*step.From, talk.CallID, step.Letter, step.Text, 12);
        const auto reply = Expect(*step.From, cmMessage, talk.CallID, 12);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->Length(), 0);
        const auto relayed = Expect(*step.To, cmAsyncMessage, talk.CallID);
        ASSERT_NE(relayed, nullptr);
        // The relayed content starts with the stamp, an 8-byte big-endian count of seconds since
        // the epoch. Everything after it is the letter followed by the text, exactly as sent.
        const qint64 stamp = ReadBE64(relayed->Content.constData());
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, QDateTime::currentSecsSinceEpoch());
        EXPECT_EQ(relayed->Content.mid(8), step.Letter + step.Text);
        // Only stored steps add a record, built from the relayed stamp, the origin, the letter and
        // the text, in send order.
        if (step.Origin)
            body += BodyRecord(stamp, step.Origin, step.Letter, step.Text);
    }

    // Either side and a colleague get the same bytes.
    for (TTestClient* dealer : {&ivanov, &jones, &petrova}) {
        // The body is asked for by talk number rather than by call ID, with Ref 15.
        dealer->Send(cmTalkBody, {}, 15, talk.TalkNo);
        const auto stored = Expect(*dealer, cmTalkBody, talk.TalkNo, 15);
        ASSERT_NE(stored, nullptr);
        // Compared as hex so that a mismatch prints readable bytes.
        EXPECT_EQ(stored->Content.toHex(), body.toHex());
    }
    // Connection numbers follow the logon order: the 'm' came from the third dealer to log on, the
    // 'v' from the first. length=19 matches the 19 characters of the 'm' text without its letter.
    WaitForEvent(QStringLiteral("message conn=3 call=%1 talk=%2 cmd=\"m\" length=19 stored=yes").arg(talk.CallID).arg(talk.TalkNo));
    WaitForEvent(QStringLiteral("message conn=1 call=%1 talk=%2 cmd=\"v\" length=0 stored=no").arg(talk.CallID).arg(talk.TalkNo));
}

// The first client opened the talk, so Confirmed1 is the caller's flag and Confirmed2 the called
// side's. The called side's 'c' gives "NY", the caller's 'c' then gives "YY", and the called
// side's 'u' turns its own flag back, giving "YN". Uppercase answers, and a 'c' from a side
// already confirmed, change no flag and bring no push.
TEST_F(CallsTest, ConfirmationsShowInTheTalkList)
{
    TTestClient ivanov, jones;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    const TRunningTalk talk = OpenTalk(ivanov, jones, QStringLiteral("BETA"));
    ASSERT_GT(talk.TalkNo, 0);

    struct TStep {
        TTestClient* From;
        TTestClient* To;
        char Letter;
        const char* Confirmed; // Confirmed1 and Confirmed2 pushed after the step; null: no push
    };
    const TStep steps[] = {
        {&jones, &ivanov, 'c', "NY"},
        {&ivanov, &jones, 'C', nullptr},
        {&jones, &ivanov, 'c', nullptr}, // confirmed already
        {&ivanov, &jones, 'c', "YY"},
        {&jones, &ivanov, 'u', "YN"},
        {&ivanov, &jones, 'U', nullptr},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(std::string(1, step.Letter));
        // Sent without a Ref, yet the reply is still expected under Ref 12, the same Ref as in the
        // first test.
        SendTalkMessage(*step.From, talk.CallID, step.Letter, "ok");
        Expect(*step.From, cmMessage, talk.CallID, 12);
        Expect(*step.To, cmAsyncMessage, talk.CallID);
        // When no push is expected, both clients must have nothing left queued after the reply and
        // the relay.
        if (!step.Confirmed) {
            ExpectNothingMore(*step.From);
            ExpectNothingMore(*step.To);
            continue;
        }
        // The push goes to both parties and carries both flags. The status stays 'A', which the
        // list test shows for a running talk.
        for (TTestClient* dealer : {step.From, step.To}) {
            const TCMTalkTable record = ExpectTalkPush(*dealer, talk.TalkNo);
            EXPECT_EQ(record.Confirmed1, step.Confirmed[0]);
            EXPECT_EQ(record.Confirmed2, step.Confirmed[1]);
            EXPECT_EQ(record.Status, 'A');
        }
    }
}

// Builds three calls whose changes take sequence numbers 1 to 4, one of them between two other
// firms. It then asks for the first dealer's firm list since each number. A talk is listed once,
// in its current state, when any of its changes is newer than the number given. A number above the
// server's own counts as one from an earlier run and gets the whole list.
TEST_F(CallsTest, TalkListOfTheFirmSinceASequenceNumber)
{
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    TTestClient ivanov, jones, kozlov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(kozlov, QStringLiteral("KOZLOV")));

    // 1: ALFA calls BETA, then BETA hangs up (seq 1, 2).
    const TRunningTalk ended = OpenTalk(ivanov, jones, QStringLiteral("BETA"));
    // The called side hangs up with Ref 6. The caller gets the asynchronous hang-up, and both get
    // a push for the ended talk.
    jones.Send(cmHangup, {}, 6, ended.CallID);
    Expect(jones, cmHangup, ended.CallID, 6);
    Expect(ivanov, cmAsyncHangup, ended.CallID);
    ExpectTalkPush(jones, ended.TalkNo);
    ExpectTalkPush(ivanov, ended.TalkNo);
    // 2: GAMMA calls BETA and is refused (seq 3): no business of ALFA's.
    const int32_t refusedCall = PlaceCall(kozlov, QStringLiteral("BETA"));
    Expect(jones, cmAsyncRingStart, refusedCall);
    jones.Send(cmRefuseCall, QByteArray(30, '\0'), 27, refusedCall);
    const auto refusal = Expect(jones, cmRefuseCall, refusedCall, 27);
    ASSERT_NE(refusal, nullptr);
    // The refusal reply carries the number of the talk it recorded, which only the refusing dealer
    // gets pushed.
    const int refusedNo = DecodeBody<TCMRefuseCallReply>(refusal->Content)->TalkNo;
    ExpectTalkPush(jones, refusedNo);
    ExpectNothingMore(ivanov);
    // 3: BETA calls ALFA (seq 4), still running.
    const TRunningTalk running = OpenTalk(jones, ivanov, QStringLiteral("ALFA"));

    // SeqNum 4 counts every change on the server, yet the refused talk between other firms is left
    // out, leaving two records.
    TTalkList all = AskTalks(ivanov, 0);
    EXPECT_EQ(all.SeqNum, 4);
    ASSERT_EQ(all.Records.size(), 2u);
    const TCMTalkTable& first = all.Records[0];
    EXPECT_EQ(first.TalkNo, ended.TalkNo);
    EXPECT_GE(first.StartDate.toSecsSinceEpoch(), start);
    EXPECT_GE(first.EndDate.toSecsSinceEpoch(), first.StartDate.toSecsSinceEpoch());
    EXPECT_LE(first.EndDate.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
    // Nobody confirmed the ended talk. The caller's user and firm fill the 1 fields, the called
    // side's fill the 2 fields.
    EXPECT_EQ(first.Confirmed1, 'N');
    EXPECT_EQ(first.Confirmed2, 'N');
    EXPECT_EQ(first.Status, 'F');
    EXPECT_EQ(first.User1, UserBlock(QStringLiteral("IVANOV")));
    EXPECT_EQ(first.Firm1, Firm(QStringLiteral("ALFA")));
    EXPECT_EQ(first.User2, UserBlock(QStringLiteral("JONES")));
    EXPECT_EQ(first.Firm2, Firm(QStringLiteral("BETA")));
    EXPECT_EQ(first.Subject, QStringLiteral("EUR/USD"));
    EXPECT_EQ(first.Direction, 'O');
    EXPECT_EQ(first.Flags, 0);
    const TCMTalkTable& second = all.Records[1];
    EXPECT_EQ(second.TalkNo, running.TalkNo);
    EXPECT_EQ(second.Status, 'A');
    // A running talk has no end date, so that field comes back as an invalid QDateTime.
    EXPECT_FALSE(second.EndDate.isValid());
    // User1 stays the caller, even though here the asking firm was the one called.
    EXPECT_EQ(second.User1, UserBlock(QStringLiteral("JONES")));

    struct TCase {
        int32_t Since;
        std::vector<int> TalkNos;
    };
    const TCase cases[] = {
        {1, {ended.TalkNo, running.TalkNo}},
        {2, {running.TalkNo}},
        {3, {running.TalkNo}},
        {4, {}},
        {99, {ended.TalkNo, running.TalkNo}}, // a number of an earlier run
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Since);
        const TTalkList list = AskTalks(ivanov, c.Since);
        EXPECT_EQ(list.SeqNum, 4);
        std::vector<int> numbers;
        for (const TCMTalkTable& record : list.Records)
            numbers.push_back(record.TalkNo);
        EXPECT_EQ(numbers, c.TalkNos);
    }
    // The BETA dealer's firm took part in all three talks, the refused one included.
    EXPECT_EQ(AskTalks(jones, 0).Records.size(), 3u);
}

// Each bad request gets a failure reply under its own type and Ref 31, with the text shown.
// Afterwards the open talk still relays. A talk body asked for by a dealer outside the talk's
// firms reads as unknown, with the same text as a missing talk.
TEST_F(CallsTest, BadTalkRequestsAreRefusedAndTheTalkGoesOn)
{
    TTestClient ivanov, jones, kozlov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(kozlov, QStringLiteral("KOZLOV")));
    // This first talk is ended at once so that its call ID names a call that no longer runs.
    const TRunningTalk ended = OpenTalk(ivanov, jones, QStringLiteral("BETA"));
    ivanov.Send(cmHangup, {}, 6, ended.CallID);
    Expect(ivanov, cmHangup, ended.CallID, 6);
    Expect(jones, cmAsyncHangup, ended.CallID);
    ExpectTalkPush(ivanov, ended.TalkNo);
    ExpectTalkPush(jones, ended.TalkNo);
    const TRunningTalk talk = OpenTalk(ivanov, jones, QStringLiteral("BETA"));

    struct TCase {
        TTestClient* From;
        TChatMsgType Type;
        int32_t Address;
        QByteArray Body;
        QString Text;
    };
    const TCase cases[] = {
        {&ivanov, cmMessage, ended.CallID, QByteArray("m"), QStringLiteral("Call #%1 has ended").arg(ended.CallID)},
        {&jones, cmHangup, ended.CallID, {}, QStringLiteral("Call #%1 has ended").arg(ended.CallID)},
        {&kozlov, cmMessage, talk.CallID, QByteArray("mhello"), QStringLiteral("You are not a party of call #%1").arg(talk.CallID)},
        {&ivanov, cmMessage, talk.CallID, {}, QStringLiteral("A talk message needs at least its command letter")},
        {&ivanov, cmMessage, 999, QByteArray("m"), QStringLiteral("Unknown call #999")},
        {&ivanov, cmTalkBody, 999, {}, QStringLiteral("Unknown talk #999")},
        {&kozlov, cmTalkBody, talk.TalkNo, {}, QStringLiteral("Unknown talk #%1").arg(talk.TalkNo)},
        {&ivanov, cmTalks, 0, QByteArray(3, '\0'), QStringLiteral("Malformed talk-list request (3 bytes, 8 expected)")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        c.From->Send(c.Type, c.Body, 31, c.Address);
        ExpectFailed(*c.From, c.Type, 31, c.Text);
    }

    // After all the failures, the second call's talk still relays, again under Ref 12.
    SendTalkMessage(ivanov, talk.CallID, 'm', "still here");
    Expect(ivanov, cmMessage, talk.CallID, 12);
    const auto relayed = Expect(jones, cmAsyncMessage, talk.CallID);
    ASSERT_NE(relayed, nullptr);
    EXPECT_EQ(relayed->Content.mid(8), QByteArray("mstill here"));
}
