// The firm list, and the firms' online states with their sequence numbers, asked for and pushed.

#include "support/local_server.h"
#include "test_client.h"

#include "protocol/data_bodies.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kFX = QStringLiteral("FX");

// TestConfig with a second ALFA dealer and a firm without dealers.
TServerConfig FirmsConfig()
{
    TServerConfig config = TestConfig();
    config.Firms.push_back({QStringLiteral("GAMMA"), QStringLiteral("Гамма Инвест"), QStringLiteral("GAMMAI")});
    TUserConfig petrova = config.Users[0];
    petrova.ID = QStringLiteral("PETROVA");
    petrova.Password = QStringLiteral("petrova1");
    config.Users.push_back(petrova);
    return config;
}

struct TStatusReply {
    int32_t SeqNum = -1;
    QStringList Records; // "FIRM=A"
};

// A successful cmFirmStatus message (reply or push) as the client's checks see it.
TStatusReply Status(std::unique_ptr<TKoviChatFrame> frame, int32_t ref)
{
    TStatusReply result;
    if (!frame) {
        ADD_FAILURE() << "no cmFirmStatus";
        return result;
    }
    EXPECT_EQ(frame->MsgType(), cmFirmStatus) << CommandName(frame->MsgType()).toStdString();
    EXPECT_EQ(frame->Header.Flags, cfOk) << frame->ToString().toStdString();
    EXPECT_EQ(frame->Header.Ref, ref);
    EXPECT_NO_THROW(ValidateFrame(*frame));
    result.SeqNum = frame->Header.Address;
    const TCMListReader list(frame->Content.constData(), int(frame->Content.size()), loNative);
    for (const TCMFirmStatusTable& r : list.Records<TCMFirmStatusTable>())
        result.Records << r.FirmID + u'=' + QChar::fromLatin1(r.Online);
    return result;
}

TStatusReply AskStatus(TTestClient& client, int32_t since)
{
    client.Send(cmFirmStatus, {}, 29, since);
    return Status(client.Read(), 29);
}

// Nothing was pushed: the answer to a heartbeat is the next message.
void ExpectNothingPushed(TTestClient& client)
{
    client.Send(cmHeartbeat, {}, 4);
    const auto next = client.Read();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->MsgType(), cmHeartbeat) << "pushed: " << CommandName(next->MsgType()).toStdString();
}

class FirmCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fServer.Start()) << fServer.ErrorText().toStdString(); }

    void LogOn(TTestClient& client, const QString& user, const QString& password)
    {
        const auto reply = client.LogOn(fServer.TcpPort(), kFX, user, password);
        ASSERT_NE(reply, nullptr);
        ASSERT_EQ(reply->Header.Flags, cfOk) << reply->ToString().toStdString();
    }

    bool WaitForEvent(const QString& line)
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (!fServer.Events().contains(line) && !deadline.hasExpired())
            QThread::msleep(5);
        EXPECT_TRUE(fServer.Events().contains(line)) << line.toStdString() << "\nhave:\n"
                                                     << fServer.Events().join(u'\n').toStdString();
        return fServer.Events().contains(line);
    }

    TLocalServer fServer{FirmsConfig()};
};

} // namespace

TEST_F(FirmCommandsTest, FirmListHasEveryConfiguredFirmInOrder)
{
    TTestClient client;
    ASSERT_NO_FATAL_FAILURE(LogOn(client, QStringLiteral("IVANOV"), QStringLiteral("Пароль-1")));
    client.Send(cmFirms, {}, 16);
    const auto reply = client.Read();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->MsgType(), cmFirms);
    EXPECT_EQ(reply->Header.Flags, cfOk);
    EXPECT_EQ(reply->Header.Ref, 16);
    EXPECT_EQ(reply->Header.Address, 0);
    ASSERT_NO_THROW(ValidateFrame(*reply));
    const TCMListReader list(reply->Content.constData(), int(reply->Content.size()), loNative);
    const std::vector<TFirmTable> expected = {
        {QStringLiteral("ALFA"), QStringLiteral("Альфа Тестовый Банк"), QStringLiteral("ALFATB")},
        {QStringLiteral("BETA"), QStringLiteral("Beta Bank"), QStringLiteral("BETAB")},
        {QStringLiteral("GAMMA"), QStringLiteral("Гамма Инвест"), QStringLiteral("GAMMAI")},
    };
    EXPECT_EQ(list.Records<TFirmTable>(), expected);
}

TEST_F(FirmCommandsTest, OnlineStatesWithSequenceNumbers)
{
    TTestClient ivanov, jones, petrova;

    // The first logon brings ALFA online; the dealer who caused it is not pushed anything.
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV"), QStringLiteral("Пароль-1")));
    WaitForEvent(QStringLiteral("firm-status firm=\"ALFA\" online=yes seq=1 pushed=0"));
    TStatusReply all = AskStatus(ivanov, 0);
    EXPECT_EQ(all.SeqNum, 1);
    EXPECT_EQ(all.Records, (QStringList{QStringLiteral("ALFA=A"), QStringLiteral("BETA=N"), QStringLiteral("GAMMA=N")}));
    EXPECT_EQ(AskStatus(ivanov, 1).Records, QStringList()) << "nothing changed since 1";

    // Another firm's dealer: the others are told, with the next number.
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES"), QStringLiteral("long-password-15")));
    TStatusReply pushed = Status(ivanov.Read(), 0);
    EXPECT_EQ(pushed.SeqNum, 2);
    EXPECT_EQ(pushed.Records, QStringList{QStringLiteral("BETA=A")});
    ExpectNothingPushed(jones);
    TStatusReply since1 = AskStatus(ivanov, 1);
    EXPECT_EQ(since1.SeqNum, 2);
    EXPECT_EQ(since1.Records, QStringList{QStringLiteral("BETA=A")});

    // A second dealer of an online firm, and the first one dropping without a logoff, change
    // nothing while one of them remains.
    ASSERT_NO_FATAL_FAILURE(LogOn(petrova, QStringLiteral("PETROVA"), QStringLiteral("petrova1")));
    ExpectNothingPushed(jones);
    ivanov.Drop();
    WaitForEvent(QStringLiteral("disconnected conn=1 user=\"IVANOV\""));
    ExpectNothingPushed(jones);

    // The last ALFA dealer leaves.
    petrova.Send(cmLogoff, {}, 2);
    pushed = Status(jones.Read(), 0);
    EXPECT_EQ(pushed.SeqNum, 3);
    EXPECT_EQ(pushed.Records, QStringList{QStringLiteral("ALFA=N")});

    // 0, and a number this server never gave (a dealer still holding one of an earlier run), get every firm.
    for (const int since : {0, 99}) {
        SCOPED_TRACE(since);
        all = AskStatus(jones, since);
        EXPECT_EQ(all.SeqNum, 3);
        EXPECT_EQ(all.Records, (QStringList{QStringLiteral("ALFA=N"), QStringLiteral("BETA=A"), QStringLiteral("GAMMA=N")}));
    }
}
