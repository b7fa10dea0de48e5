// Changing a password: through the client as a dealer does it, the refusals, and the state file
// that keeps changed passwords across a restart.

#include "dealer_client.h"
#include "test_client.h"

#include "server/server_bodies.h"

#include "protocol/data_bodies.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kFX = QStringLiteral("FX");
const QString kIvanov = QStringLiteral("IVANOV");
const QString kOld = QStringLiteral("Пароль-1");
const QString kNew = QStringLiteral("Новый-2");

struct TOutcome {
    bool Done = false;
    QString Result;
    QString Error;
};

TOutcome ChangePassword(TDealerClient& dealer, const QString& oldPassword, const QString& newPassword)
{
    TOutcome outcome;
    dealer.Client.ChangePassword(oldPassword, newPassword, [&](const QString& result, const EKoviChatClientError* error) {
        outcome.Done = true;
        outcome.Result = result;
        outcome.Error = error ? error->Message() : QString();
    });
    EXPECT_TRUE(TDealerClient::PumpUntil([&] { return outcome.Done; }));
    return outcome;
}

// Whether a fresh client logs on with these credentials.
bool LogsOn(const TLocalServer& server, const QString& user, const QString& password)
{
    TDealerClient dealer;
    const bool ok = dealer.LogOn(server, kFX, user, password);
    if (ok)
        dealer.LogOff();
    return ok;
}

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PasswordTest : public ::testing::Test {
protected:
    std::unique_ptr<TLocalServer> StartServer(TLocalServerOptions options = {})
    {
        options.StateFile = fStateFile;
        auto server = std::make_unique<TLocalServer>(TestConfig(), options);
        EXPECT_TRUE(server->Start()) << server->ErrorText().toStdString();
        return server;
    }

    QTemporaryDir fDir;
    QString fStateFile = fDir.filePath(QStringLiteral("server.state.json"));
};

} // namespace

TEST_F(PasswordTest, ChangedPasswordWorksFromTheNextLogonAndSurvivesARestart)
{
    auto server = StartServer();
    {
        TDealerClient dealer;
        ASSERT_TRUE(dealer.LogOn(*server, kFX, kIvanov, kOld)) << dealer.LastReason.toStdString();
        const TOutcome wrong = ChangePassword(dealer, QStringLiteral("not-it"), kNew);
        EXPECT_EQ(wrong.Error, QStringLiteral("The old password is wrong [cmChangePassword]"));
        const TOutcome changed = ChangePassword(dealer, kOld, kNew);
        EXPECT_EQ(changed.Error, QString());
        EXPECT_EQ(changed.Result, QStringLiteral("Пароль изменён")) << "in the dealer's language";
        dealer.LogOff();
    }
    EXPECT_TRUE(LogsOn(*server, kIvanov, kNew));
    EXPECT_FALSE(LogsOn(*server, kIvanov, kOld));

    // What the state file keeps is the digest the client sent, never the password.
    const QJsonObject entry = QJsonDocument::fromJson(ReadAll(fStateFile)).object()[QLatin1String("passwords")][kIvanov].toObject();
    EXPECT_EQ(entry[QLatin1String("userId")].toString(), kIvanov);
    EXPECT_EQ(QByteArray::fromHex(entry[QLatin1String("digest")].toString().toLatin1()), PasswordDigest(kNew, kIvanov));

    server.reset();
    server = StartServer();
    EXPECT_EQ(server->StateNote(), QString());
    EXPECT_TRUE(LogsOn(*server, kIvanov, kNew));
    EXPECT_FALSE(LogsOn(*server, kIvanov, kOld));
}

TEST_F(PasswordTest, RefusedChangesKeepTheOldPassword)
{
    auto server = StartServer();
    TTestClient client;
    const auto logon = client.LogOn(server->TcpPort(), kFX, kIvanov, kOld);
    ASSERT_TRUE(logon && logon->Header.Flags == cfOk);
    const QByteArray salted = ClientDigest(client.Salt(), kOld, kIvanov);

    struct TCase {
        const char* name;
        QByteArray body;
        const char* text;
    };
    const TCase cases[] = {
        {"malformed", QByteArray(43, '\0'), "Malformed password change (43 bytes, 44 expected)"},
        {"another dealer", TCMChangePassword{QStringLiteral("JONES"), salted, PasswordDigest(kNew, QStringLiteral("JONES"))}.Encode(),
         "A dealer can change only his own password"},
        {"old digest without this connection's salt",
         TCMChangePassword{kIvanov, ClientDigest({}, kOld, kIvanov), PasswordDigest(kNew, kIvanov)}.Encode(), "The old password is wrong"},
        {"empty new password", TCMChangePassword{kIvanov, salted, PasswordDigest({}, kIvanov)}.Encode(),
         "The new password must not be empty"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        client.Send(cmChangePassword, c.body, 23);
        const auto reply = client.Read();
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->MsgType(), cmChangePassword);
        EXPECT_EQ(reply->Header.Flags, cfBad);
        EXPECT_EQ(reply->Header.Ref, 23);
        EXPECT_EQ(reply->ToString(), QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(QFile::exists(fStateFile));
    EXPECT_TRUE(LogsOn(*server, kIvanov, kOld));
}

TEST_F(PasswordTest, AChangeThatCannotBeStoredIsRefused)
{
    fStateFile = fDir.filePath(QStringLiteral("no-such-folder/server.state.json"));
    auto server = StartServer();
    TDealerClient dealer;
    ASSERT_TRUE(dealer.LogOn(*server, kFX, kIvanov, kOld));
    EXPECT_EQ(ChangePassword(dealer, kOld, kNew).Error,
              QStringLiteral("The password was not changed: the server cannot store it [cmChangePassword]"));
    dealer.LogOff();
    EXPECT_TRUE(LogsOn(*server, kIvanov, kOld));
}

TEST_F(PasswordTest, UnreadableStateFileIsKeptAside)
{
    const QByteArray garbage = "{ \"passwords\": { \"IVANOV\": \"not an entry\" } }";
    {
        QFile file(fStateFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    auto server = StartServer();
    EXPECT_TRUE(server->StateNote().contains(QStringLiteral("cannot be read"))) << server->StateNote().toStdString();
    const QStringList aside = QDir(fDir.path()).entryList({QStringLiteral("server.state.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
    EXPECT_TRUE(server->StateNote().contains(aside[0]));
    EXPECT_EQ(ReadAll(fDir.filePath(aside[0])), garbage);

    // The configured password holds, and a change starts a new state file.
    TDealerClient dealer;
    ASSERT_TRUE(dealer.LogOn(*server, kFX, kIvanov, kOld));
    EXPECT_EQ(ChangePassword(dealer, kOld, kNew).Error, QString());
    dealer.LogOff();
    EXPECT_TRUE(QFile::exists(fStateFile));
    EXPECT_EQ(ReadAll(fDir.filePath(aside[0])), garbage);
}

TEST_F(PasswordTest, PlainLogonAfterAChangeAndARenewedExpiry)
{
    // JONES is configured with an expired password; changing it renews it.
    auto server = StartServer();
    {
        TDealerClient dealer;
        ASSERT_TRUE(dealer.LogOn(*server, kFX, QStringLiteral("JONES"), QStringLiteral("long-password-15")));
        EXPECT_EQ(dealer.Client.DaysToExpire(), 0);
        EXPECT_EQ(ChangePassword(dealer, QStringLiteral("long-password-15"), QStringLiteral("short-1")).Result,
                  QStringLiteral("Password changed"));
        dealer.LogOff();
    }
    server.reset();
    auto plain = StartServer({.Hello = false});
    struct TCase {
        QString password;
        bool accepted;
    };
    // Only the digest is known now, so the plain logon works for a new password that fits its field.
    const TCase cases[] = {{QStringLiteral("short-1"), true}, {QStringLiteral("long-password-15"), false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        TTestClient client;
        ASSERT_TRUE(client.Connect(plain->TcpPort()));
        client.Send(cmLogon, PlainLogonBody(kFX, QStringLiteral("JONES"), c.password), 1);
        const auto reply = client.Read();
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->Header.Flags == cfOk, c.accepted) << reply->ToString().toStdString();
        if (c.accepted) {
            EXPECT_EQ(ReadBE32(reply->Content.constData() + 21), 365) << "days to expiry";
        }
    }
}
