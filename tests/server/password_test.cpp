// Changing a password: through the client as a dealer does it, the refusals, the database that
// keeps changed passwords across a restart, and the state file of earlier versions taken over.

#include "dealer_client.h"
#include "file_size_limit.h"
#include "test_client.h"

#include "server/dealing_store.h"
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

// Both passwords contain Cyrillic letters, so digests and storage are exercised with non-ASCII
// text. kOld is the configured password the tests log on with.
const QString kFX = QStringLiteral("FX");
const QString kIvanov = QStringLiteral("IVANOV");
const QString kOld = QStringLiteral("Пароль-1");
const QString kNew = QStringLiteral("Новый-2");

// Done is set by the callback. Error stays empty when the callback gets no error object.
struct TOutcome {
    bool Done = false;
    QString Result;
    QString Error;
};

// The callback captures outcome by reference, so PumpUntil must keep the event loop running until
// it fires. If the pump gives up, the expectation fails and the outcome comes back with Done false
// and empty texts.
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
    // A fresh client each time, so no session state carries over. It logs off only when the logon
    // succeeded.
    TDealerClient dealer;
    const bool ok = dealer.LogOn(server, kFX, user, password);
    if (ok)
        dealer.LogOff();
    return ok;
}

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // A failed assertion returns only from this helper; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The changed digests in a database the server has let go of.
std::vector<TDealingStore::TPasswordRow> StoredPasswords(const QString& dbFile)
{
    // Opens the database file directly, so this is called only after the server has been reset.
    return TDealingStore::Open(dbFile)->Passwords();
}

// A state file as an earlier version wrote it.
QByteArray StateFile(const QString& userID, const QByteArray& digest)
{
    // One entry per user ID, holding the user ID again, the digest as hex text and a time of
    // change.
    return QJsonDocument(QJsonObject{{QStringLiteral("passwords"),
                                      QJsonObject{{userID, QJsonObject{{QStringLiteral("userId"), userID},
                                                                       {QStringLiteral("digest"), QString::fromLatin1(digest.toHex())},
                                                                       {QStringLiteral("changed"), QStringLiteral("2026-01-05T10:00:00Z")}}}}}})
        .toJson();
}

// Each test gets its own temporary folder, so the state and database files start absent.
// StartServer may be called again after a reset to restart against the same files.
class PasswordTest : public ::testing::Test {
protected:
    std::unique_ptr<TLocalServer> StartServer(TLocalServerOptions options = {})
    {
        // Only the two file paths are overridden; other options passed in are kept.
        options.StateFile = fStateFile;
        options.Database = fDbFile;
        auto server = std::make_unique<TLocalServer>(TestConfig(), options);
        // EXPECT rather than ASSERT, because the helper returns a value; the server is returned
        // even if it failed to start.
        EXPECT_TRUE(server->Start()) << server->ErrorText().toStdString();
        return server;
    }

    QTemporaryDir fDir;
    // These paths use fDir, so fDir must stay declared before them: members are initialised in
    // declaration order.
    QString fStateFile = fDir.filePath(QStringLiteral("server.state.json"));
    QString fDbFile = fDir.filePath(QStringLiteral("server.db"));
};

} // namespace

TEST_F(PasswordTest, ChangedPasswordWorksFromTheNextLogonAndSurvivesARestart)
{
    auto server = StartServer();
    {
        TDealerClient dealer;
        ASSERT_TRUE(dealer.LogOn(*server, kFX, kIvanov, kOld)) << dealer.LastReason.toStdString();
        // A wrong old password is refused, and the client's error message carries the command name
        // in brackets.
        const TOutcome wrong = ChangePassword(dealer, QStringLiteral("not-it"), kNew);
        EXPECT_EQ(wrong.Error, QStringLiteral("The old password is wrong [cmChangePassword]"));
        const TOutcome changed = ChangePassword(dealer, kOld, kNew);
        EXPECT_EQ(changed.Error, QString());
        // This dealer is configured for Russian. The English dealer gets the English text in the
        // expiry test.
        EXPECT_EQ(changed.Result, QStringLiteral("Пароль изменён")) << "in the dealer's language";
        dealer.LogOff();
    }
    EXPECT_TRUE(LogsOn(*server, kIvanov, kNew));
    EXPECT_FALSE(LogsOn(*server, kIvanov, kOld));

    // Resetting stops the server and releases the database, so StoredPasswords can open it.
    server.reset();
    // What the database keeps is the digest the client sent, never the password.
    const auto stored = StoredPasswords(fDbFile);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].TypedID, kIvanov);
    // The stored digest equals the one PasswordDigest computes from the new password and the user
    // ID.
    EXPECT_EQ(stored[0].Digest, PasswordDigest(kNew, kIvanov));

    server = StartServer();
    // An empty note: there was no state file to take over.
    EXPECT_EQ(server->StateNote(), QString());
    EXPECT_TRUE(LogsOn(*server, kIvanov, kNew));
    EXPECT_FALSE(LogsOn(*server, kIvanov, kOld));
}

TEST_F(PasswordTest, RefusedChangesKeepTheOldPassword)
{
    auto server = StartServer();
    TTestClient client;
    // A raw client, so that bodies the dealer client would never build can be sent.
    const auto logon = client.LogOn(server->TcpPort(), kFX, kIvanov, kOld);
    ASSERT_TRUE(logon && logon->Header.Flags == cfOk);
    // The old password must be proven with the salt of this connection's logon; the third case
    // shows an empty salt is refused.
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
        // Every case uses reference 23. The raw reply text has no command-name suffix, unlike the
        // dealer client's error messages.
        client.Send(cmChangePassword, c.body, 23);
        const auto reply = client.Read();
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->MsgType(), cmChangePassword);
        EXPECT_EQ(reply->Header.Flags, cfBad);
        EXPECT_EQ(reply->Header.Ref, 23);
        EXPECT_EQ(reply->ToString(), QString::fromUtf8(c.text));
    }
    // No refusal changed anything: the old password still works and the database holds no row.
    EXPECT_TRUE(LogsOn(*server, kIvanov, kOld));
    server.reset();
    EXPECT_TRUE(StoredPasswords(fDbFile).empty());
}

TEST_F(PasswordTest, AChangeThatCannotBeStoredIsRefused)
{
    auto server = StartServer();
    TDealerClient dealer;
    ASSERT_TRUE(dealer.LogOn(*server, kFX, kIvanov, kOld));
    {
        // No file of this process may grow: the database's next write fails, as on a full disk.
        const TFileSizeLimit full;
        EXPECT_EQ(ChangePassword(dealer, kOld, kNew).Error,
                  QStringLiteral("The password was not changed: the server cannot store it [cmChangePassword]"));
    }
    dealer.LogOff();
    // The refused change was not kept in memory either: only the old password logs on.
    EXPECT_TRUE(LogsOn(*server, kIvanov, kOld));
    EXPECT_FALSE(LogsOn(*server, kIvanov, kNew));
    server.reset();
    EXPECT_TRUE(StoredPasswords(fDbFile).empty());
    // After a restart the old password still works, so nothing was half-stored.
    server = StartServer();
    EXPECT_TRUE(LogsOn(*server, kIvanov, kOld));
}

TEST_F(PasswordTest, AnEarlierVersionsStateFileIsTakenOverOnce)
{
    // The file carries the digest of kNew, so taking it over replaces the configured password.
    ASSERT_NO_FATAL_FAILURE(WriteFile(fStateFile, StateFile(kIvanov, PasswordDigest(kNew, kIvanov))));
    auto server = StartServer();
    EXPECT_TRUE(server->StateNote().contains(QStringLiteral("taken from the state file"))) << server->StateNote().toStdString();
    EXPECT_TRUE(LogsOn(*server, kIvanov, kNew));
    EXPECT_FALSE(LogsOn(*server, kIvanov, kOld));

    // The file is never read again: the database is where passwords live now.
    server.reset();
    // The file now names another password. Because the first takeover already happened, the file
    // is ignored, the note is empty and kNew still works.
    ASSERT_NO_FATAL_FAILURE(WriteFile(fStateFile, StateFile(kIvanov, PasswordDigest(QStringLiteral("other"), kIvanov))));
    server = StartServer();
    EXPECT_EQ(server->StateNote(), QString());
    EXPECT_TRUE(LogsOn(*server, kIvanov, kNew));
}

TEST_F(PasswordTest, AnUnreadableStateFileIsLeftAsItIs)
{
    // The entry is a string, not an object, so the file cannot be taken over.
    const QByteArray garbage = "{ \"passwords\": { \"IVANOV\": \"not an entry\" } }";
    ASSERT_NO_FATAL_FAILURE(WriteFile(fStateFile, garbage));
    auto server = StartServer();
    EXPECT_TRUE(server->StateNote().contains(QStringLiteral("cannot be read"))) << server->StateNote().toStdString();
    EXPECT_TRUE(LogsOn(*server, kIvanov, kOld));
    TDealerClient dealer;
    ASSERT_TRUE(dealer.LogOn(*server, kFX, kIvanov, kOld));
    // Changes still work, going only to the database.
    EXPECT_EQ(ChangePassword(dealer, kOld, kNew).Error, QString());
    dealer.LogOff();
    // The file's bytes are unchanged, and no second file matching its name appears beside it.
    EXPECT_EQ(ReadAll(fStateFile), garbage);
    EXPECT_EQ(QDir(fDir.path()).entryList({QStringLiteral("server.state.json*")}).size(), 1);
}

TEST_F(PasswordTest, PlainLogonAfterAChangeAndARenewedExpiry)
{
    // JONES is configured with an expired password; changing it renews it.
    auto server = StartServer();
    {
        TDealerClient dealer;
        ASSERT_TRUE(dealer.LogOn(*server, kFX, QStringLiteral("JONES"), QStringLiteral("long-password-15")));
        // 0 days is how this client reports the expired password.
        EXPECT_EQ(dealer.Client.DaysToExpire(), 0);
        EXPECT_EQ(ChangePassword(dealer, QStringLiteral("long-password-15"), QStringLiteral("short-1")).Result,
                  QStringLiteral("Password changed"));
        dealer.LogOff();
    }
    server.reset();
    // The second server starts without the hello exchange; clients send a plain logon body below.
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
        // Days to expiry sit as a big-endian 32-bit value at offset 21 of the reply. The change
        // renewed them to 365, the default a user gets when no value is configured.
        if (c.accepted) {
            EXPECT_EQ(ReadBE32(reply->Content.constData() + 21), 365) << "days to expiry";
        }
    }
}
