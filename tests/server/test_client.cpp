/*
 * Drives one dealer connection synchronously over loopback. Send encodes a frame and writes it.
 * Read gathers socket bytes in fPending until a header and the body length it declares are both
 * present, then returns one frame and keeps any surplus for the next call. LogOn chains Connect,
 * ReadSalt and a hashed logon whose digest mixes the greeting's salt with the password and user
 * id, so the greeting must be read before the logon body is built. The free functions lay out
 * logon bodies at fixed byte offsets and build a two-firm server configuration.
 */
#include "test_client.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

bool TTestClient::Connect(quint16 port)
{
    fSocket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return fSocket.waitForConnected(kWaitMs);
}

void TTestClient::Send(TChatMsgType type, const QByteArray& body, int32_t ref, int32_t address)
{
    // Send takes ref before address; BuildMessage takes them the other way round.
    SendRaw(BuildMessage(type, body, address, ref));
}

void TTestClient::SendRaw(const QByteArray& bytes)
{
    fSocket.write(bytes);
    // Flushed at once because the client blocks in waitFor calls rather than returning to an event
    // loop.
    fSocket.flush();
}

std::unique_ptr<TKoviChatFrame> TTestClient::Read(int waitMs)
{
    // One deadline covers the whole call, so several partial reads together still end within
    // waitMs.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (fPending.size() >= kHeaderSize) {
            const TChatMsgHdr header = DecodeHeader(fPending.constData());
            CheckFrameLengths(header);
            // A body still incomplete falls through to wait for more bytes. A complete one is cut
            // from the front of fPending, leaving any next frame's bytes in place.
            if (fPending.size() >= kHeaderSize + header.MsgLen) {
                QByteArray body = fPending.mid(kHeaderSize, header.MsgLen);
                fPending.remove(0, kHeaderSize + header.MsgLen);
                fLastWireHeader = header;
                return MakeFrame(header, std::move(body));
            }
        }
        // Waits only when Qt holds no unread bytes. Once the deadline is spent or the connection
        // has closed, the wait fails and the result is null.
        if (fSocket.bytesAvailable() == 0 && !fSocket.waitForReadyRead(int(deadline.remainingTime())))
            return nullptr;
        fPending.append(fSocket.readAll());
    }
}

std::unique_ptr<TKoviChatFrame> TTestClient::ReadSkipping(TChatMsgType type, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        // One deadline is shared over all skipped frames, so a stream of unwanted pushes cannot
        // stretch the wait beyond waitMs.
        auto frame = Read(int(deadline.remainingTime()));
        if (!frame || frame->MsgType() != type)
            return frame;
    }
}

bool TTestClient::WaitClosed(int waitMs)
{
    // The state is checked first because QAbstractSocket::waitForDisconnected returns false for a
    // socket that is already disconnected.
    return fSocket.state() == QAbstractSocket::UnconnectedState || fSocket.waitForDisconnected(waitMs);
}

QByteArray TTestClient::ReadSalt()
{
    auto hello = Read();
    if (!hello) {
        ADD_FAILURE() << "no greeting";
        return {};
    }
    EXPECT_EQ(hello->MsgType(), cmAsyncHello);
    EXPECT_EQ(hello->Length(), 8);
    // A greeting of another type leaves the salt empty rather than taking that frame's content.
    fSalt = hello->MsgType() == cmAsyncHello ? hello->Content : QByteArray();
    return fSalt;
}

std::unique_ptr<TKoviChatFrame> TTestClient::LogOn(quint16 port, const QString& market, const QString& user,
                                                   const QString& password)
{
    if (!Connect(port)) {
        ADD_FAILURE() << "cannot connect";
        return nullptr;
    }
    const QByteArray salt = ReadSalt();
    Send(cmLogon, HashedLogonBody(market, user, ClientDigest(salt, password, user)), 1);
    return Read();
}

QByteArray PlainLogonBody(const QString& market, const QString& user, const QString& password, int major, int minor)
{
    // 38 bytes: market at 0 to 11, user at 12 to 23, password at 24 to 33, then major and minor as
    // big-endian 16-bit values at 34 and 36.
    QByteArray body(38, '\0');
    WriteFixedText(body.data(), 12, market);
    WriteFixedText(body.data() + 12, 12, user);
    WriteFixedText(body.data() + 24, 10, password);
    WriteBE16(body.data() + 34, int16_t(major));
    WriteBE16(body.data() + 36, int16_t(minor));
    return body;
}

QByteArray HashedLogonBody(const QString& market, const QString& user, const QByteArray& digest, int major, int minor)
{
    // 105 bytes: major at 0, minor at 2, market at 4 to 15, user at 16 to 27, the 16-byte digest
    // at 28 to 43, one letter at 44, and 60 bytes of text at 45 to 104.
    QByteArray body(105, '\0');
    WriteBE16(body.data(), int16_t(major));
    WriteBE16(body.data() + 2, int16_t(minor));
    WriteFixedText(body.data() + 4, 12, market);
    WriteFixedText(body.data() + 16, 12, user);
    WriteFixedBytes(body.data() + 28, 16, digest);
    body[44] = 'R';
    WriteFixedText(body.data() + 45, 60, QStringLiteral("KoviDealing test"));
    return body;
}

QByteArray ClientDigest(const QByteArray& salt, const QString& password, const QString& user)
{
    const QByteArray inner = QCryptographicHash::hash(QByteArray(password.toUtf8() + user.toUtf8()), QCryptographicHash::Md5);
    // QCryptographicHash::hash returns raw bytes, so the outer hash runs over the salt followed by
    // the 16 raw bytes of the inner hash, not its hex text.
    return QCryptographicHash::hash(QByteArray(salt + inner), QCryptographicHash::Md5);
}

TServerConfig TestConfig()
{
    TServerConfig config;
    config.ServerID = QStringLiteral("Test dealing server");
    config.Markets = {{QStringLiteral("FX"), QStringLiteral("Валютный рынок")},
                      {QStringLiteral("MM"), QStringLiteral("Money market")}};
    config.Firms = {{QStringLiteral("ALFA"), QStringLiteral("Альфа Тестовый Банк"), QStringLiteral("ALFATB")},
                    {QStringLiteral("BETA"), QStringLiteral("Beta Bank"), QStringLiteral("BETAB")}};
    TUserConfig ivanov;
    ivanov.ID = QStringLiteral("IVANOV");
    ivanov.Password = QStringLiteral("Пароль-1");
    ivanov.FirmID = QStringLiteral("ALFA");
    ivanov.Name = QStringLiteral("Иванов Иван Иванович");
    ivanov.Email = QStringLiteral("ivanov@alfa.example");
    ivanov.Russian = true;
    ivanov.DaysToExpire = 7;
    ivanov.TestSystem = true;
    ivanov.Permissions = 0x15;
    TUserConfig jones;
    jones.ID = QStringLiteral("JONES");
    jones.Password = QStringLiteral("long-password-15");
    jones.FirmID = QStringLiteral("BETA");
    jones.Name = QStringLiteral("Bob Jones");
    jones.Email = QStringLiteral("jones@beta.example");
    jones.DaysToExpire = 0;
    config.Users = {ivanov, jones};
    return config;
}
