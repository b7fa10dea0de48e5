#pragma once
// Dealers of three firms logged on to a local server, for the call and talk tests, with helpers
// that read what each dealer's connection receives in order and check it as his client would.

#include "support/local_server.h"
#include "test_client.h"

#include "protocol/data_bodies.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// ALFA: IVANOV, PETROVA; BETA: JONES, SMITH; GAMMA: KOZLOV.
TServerConfig CallsConfig();

// The next message other than a firm-status push (the others' logons cause those).
std::unique_ptr<TKoviChatFrame> Next(TTestClient& client);
// The next message must be a successful `type` with this Address and Ref; it is validated as the
// client validates it (sizes, list envelope turned to native order). Null, with a failure, when not.
std::unique_ptr<TKoviChatFrame> Expect(TTestClient& client, TChatMsgType type, int32_t address, int32_t ref = 0);
// The next message must be a failed `type` with this Ref whose text contains `text`.
void ExpectFailed(TTestClient& client, TChatMsgType type, int32_t ref, const QString& text);
// Nothing is waiting for the dealer: the answer to a heartbeat is the next message.
void ExpectNothingMore(TTestClient& client);

// The records of a validated cmTalks message.
std::vector<TCMTalkTable> TalkRecords(const TKoviChatFrame& frame);
struct TTalkList {
    int32_t SeqNum = -1;
    std::vector<TCMTalkTable> Records;
};
// Sends cmTalks with the number the dealer holds and reads the reply.
TTalkList AskTalks(TTestClient& client, int32_t since);
// The next message must be a talk-list push holding exactly this talk's record; returns it.
TCMTalkTable ExpectTalkPush(TTestClient& client, int talkNo);

void SendTalkMessage(TTestClient& client, int32_t callID, char letter, const QByteArray& text = {}, int32_t ref = 12);

// A body record built by hand: time, origin, letter, text, bytes 1 and 10.
QByteArray BodyRecord(qint64 time, char origin, char letter, const QByteArray& text);

struct TRunningTalk {
    int32_t CallID = -1;
    int32_t TalkNo = -1;
};

class CallsTest : public ::testing::Test {
protected:
    void SetUp() override;

    void LogOn(TTestClient& client, const QString& user);
    // Sends cmCall and reads its reply; the call id, or -1 with a failure.
    int32_t PlaceCall(TTestClient& caller, const QString& firm, const QString& subject = QStringLiteral("USD/RUB TOD"),
                      TChatCallFlags flags = 0, const QString& user = {});
    // `caller` calls the firm of `callee`, the only dealer logged on there, who answers; every
    // message this causes at the two is read.
    TRunningTalk OpenTalk(TTestClient& caller, TTestClient& callee, const QString& calleeFirm);

    TCMUserBlock UserBlock(const QString& userID) const;
    TFirmTable Firm(const QString& firmID) const;

    bool WaitForEvent(const QString& line);
    bool HasEvent(const QString& line) const { return fServer.Events().contains(line); }

    const TServerConfig fConfig = CallsConfig();
    TLocalServer fServer{fConfig};
};
