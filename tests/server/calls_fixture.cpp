#include "calls_fixture.h"

#include "protocol/frame_codec.h"

#include <QDeadlineTimer>
#include <QThread>

TServerConfig CallsConfig()
{
    TServerConfig config = TestConfig();
    config.Firms.push_back({QStringLiteral("GAMMA"), QStringLiteral("Гамма Инвест"), QStringLiteral("GAMMAI")});
    const auto addUser = [&](const char* id, const char* firm, const QString& name) {
        TUserConfig user;
        user.ID = QString::fromLatin1(id);
        user.Password = QStringLiteral("pw-") + user.ID;
        user.FirmID = QString::fromLatin1(firm);
        user.Name = name;
        user.Email = user.ID.toLower() + QStringLiteral("@example.org");
        config.Users.push_back(user);
    };
    addUser("PETROVA", "ALFA", QStringLiteral("Петрова Анна"));
    addUser("SMITH", "BETA", QStringLiteral("Jane Smith"));
    addUser("KOZLOV", "GAMMA", QStringLiteral("Козлов Пётр"));
    config.Validate(QStringLiteral("calls test"));
    return config;
}

std::unique_ptr<TKoviChatFrame> Next(TTestClient& client)
{
    return client.ReadSkipping(cmFirmStatus);
}

std::unique_ptr<TKoviChatFrame> Expect(TTestClient& client, TChatMsgType type, int32_t address, int32_t ref)
{
    auto frame = Next(client);
    if (!frame) {
        ADD_FAILURE() << "no " << CommandName(type).toStdString();
        return nullptr;
    }
    EXPECT_EQ(CommandName(frame->MsgType()), CommandName(type));
    EXPECT_EQ(frame->Header.Flags, cfOk) << frame->ToString().toStdString();
    EXPECT_EQ(frame->Header.Address, address) << CommandName(type).toStdString();
    EXPECT_EQ(frame->Header.Ref, ref) << CommandName(type).toStdString();
    if (frame->MsgType() != type || frame->Header.Flags != cfOk)
        return nullptr;
    EXPECT_NO_THROW(ValidateFrame(*frame));
    return frame;
}

void ExpectFailed(TTestClient& client, TChatMsgType type, int32_t ref, const QString& text)
{
    const auto frame = Next(client);
    ASSERT_NE(frame, nullptr) << "no reply";
    EXPECT_EQ(CommandName(frame->MsgType()), CommandName(type));
    EXPECT_EQ(frame->Header.Flags, cfBad);
    EXPECT_EQ(frame->Header.Ref, ref);
    EXPECT_TRUE(frame->ToString().contains(text)) << frame->ToString().toStdString();
}

void ExpectNothingMore(TTestClient& client)
{
    client.Send(cmHeartbeat, {}, 4);
    const auto next = Next(client);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(CommandName(next->MsgType()), CommandName(cmHeartbeat)) << "unexpected message";
}

std::vector<TCMTalkTable> TalkRecords(const TKoviChatFrame& frame)
{
    const TCMListReader list(frame.Content.constData(), int(frame.Content.size()), loNative);
    EXPECT_EQ(list.RecSize(), TCMTalkTable::kSize);
    return list.Records<TCMTalkTable>();
}

TTalkList AskTalks(TTestClient& client, int32_t since)
{
    TTalkList list;
    client.Send(cmTalks, QByteArray(8, '\0'), 14, since);
    auto reply = Next(client);
    if (!reply || reply->MsgType() != cmTalks || reply->Header.Ref != 14 || reply->Header.Flags != cfOk) {
        ADD_FAILURE() << "no talk list";
        return list;
    }
    EXPECT_NO_THROW(ValidateFrame(*reply));
    list.SeqNum = reply->Header.Address;
    list.Records = TalkRecords(*reply);
    return list;
}

TCMTalkTable ExpectTalkPush(TTestClient& client, int talkNo)
{
    auto frame = Next(client);
    if (!frame || frame->MsgType() != cmTalks || frame->Header.Ref != 0) {
        ADD_FAILURE() << "no talk-list push" << (frame ? " but " + CommandName(frame->MsgType()).toStdString() : "");
        return {};
    }
    EXPECT_NO_THROW(ValidateFrame(*frame));
    const std::vector<TCMTalkTable> records = TalkRecords(*frame);
    if (records.size() != 1 || records[0].TalkNo != talkNo) {
        ADD_FAILURE() << "the push holds " << records.size() << " records, not just talk " << talkNo;
        return {};
    }
    return records[0];
}

void SendTalkMessage(TTestClient& client, int32_t callID, char letter, const QByteArray& text, int32_t ref)
{
    client.Send(cmMessage, letter + text, ref, callID);
}

QByteArray BodyRecord(qint64 time, char origin, char letter, const QByteArray& text)
{
    QByteArray record(8, '\0');
    WriteBE64(record.data(), time);
    return record + origin + letter + text + QByteArray("\x01\x0a", 2);
}

void CallsTest::SetUp()
{
    ASSERT_TRUE(fServer.Start()) << fServer.ErrorText().toStdString();
}

void CallsTest::LogOn(TTestClient& client, const QString& user)
{
    const auto reply = client.LogOn(fServer.TcpPort(), QStringLiteral("FX"), user, fConfig.FindUser(user)->Password);
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(reply->Header.Flags, cfOk) << reply->ToString().toStdString();
}

int32_t CallsTest::PlaceCall(TTestClient& caller, const QString& firm, const QString& subject, TChatCallFlags flags,
                             const QString& user)
{
    caller.Send(cmCall, TCMCall{user, firm, subject, flags}.Encode(), 21);
    const auto reply = Next(caller);
    if (!reply || reply->MsgType() != cmCall || reply->Header.Flags != cfOk || reply->Header.Ref != 21) {
        ADD_FAILURE() << "call not placed" << (reply ? ": " + reply->ToString().toStdString() : "");
        return -1;
    }
    EXPECT_EQ(reply->Length(), 0);
    // The Address is the new call id.
    return reply->Header.Address;
}

TRunningTalk CallsTest::OpenTalk(TTestClient& caller, TTestClient& callee, const QString& calleeFirm)
{
    TRunningTalk talk;
    talk.CallID = PlaceCall(caller, calleeFirm, QStringLiteral("EUR/USD"));
    Expect(callee, cmAsyncRingStart, talk.CallID);
    callee.Send(cmAnswer, {}, 9, talk.CallID);
    const auto answer = Expect(callee, cmAnswer, talk.CallID, 9);
    if (!answer)
        return talk;
    talk.TalkNo = TCMAnswerReply::ReadFrom(answer->Content.constData()).TalkNo;
    Expect(caller, cmAsyncPickup, talk.CallID);
    ExpectTalkPush(caller, talk.TalkNo);
    ExpectTalkPush(callee, talk.TalkNo);
    return talk;
}

TCMUserBlock CallsTest::UserBlock(const QString& userID) const
{
    const TUserConfig* user = fConfig.FindUser(userID);
    return {user->ID, user->Name, user->Email};
}

TFirmTable CallsTest::Firm(const QString& firmID) const
{
    const TFirmConfig* firm = fConfig.FindFirm(firmID);
    return {firm->ID, firm->Name, firm->ShortName};
}

bool CallsTest::WaitForEvent(const QString& line)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!HasEvent(line) && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_TRUE(HasEvent(line)) << line.toStdString() << "\nhave:\n" << fServer.Events().join(u'\n').toStdString();
    return HasEvent(line);
}
