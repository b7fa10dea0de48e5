#pragma once
// A dealer's connection as the tests drive it: a blocking loopback socket that writes raw frames
// and reads whole frames back, plus the request bodies built field by field, independently of
// the server's own encoders.

#include "server/server_config.h"

#include "protocol/data.h"
#include "protocol/frame_codec.h"

#include <QTcpSocket>

#include <memory>

// Generous upper bounds only; a passing test never waits for them.
constexpr int kWaitMs = 5000;

class TTestClient {
public:
    bool Connect(quint16 port);
    void Send(TChatMsgType type, const QByteArray& body = {}, int32_t ref = 0, int32_t address = 0);
    void SendRaw(const QByteArray& bytes);
    // Closes the connection at once, without a logoff.
    void Drop() { fSocket.abort(); }
    // The next whole frame; null when none came within the wait or the connection closed.
    std::unique_ptr<TKoviChatFrame> Read(int waitMs = kWaitMs);
    // The next frame that is not of `type` (pushes the test does not care about).
    std::unique_ptr<TKoviChatFrame> ReadSkipping(TChatMsgType type, int waitMs = kWaitMs);
    // The header of the frame Read returned last, as it travelled (MsgLen before inflation).
    const TChatMsgHdr& LastWireHeader() const { return fLastWireHeader; }
    // True once the server has closed the connection.
    bool WaitClosed(int waitMs = kWaitMs);
    // Reads the greeting and returns its salt; empty (with a test failure) when it is missing.
    QByteArray ReadSalt();
    // Connects, reads the greeting and logs on with the hashed form (Ref 1); returns the reply.
    std::unique_ptr<TKoviChatFrame> LogOn(quint16 port, const QString& market, const QString& user, const QString& password);
    // The salt of this connection's greeting.
    const QByteArray& Salt() const { return fSalt; }

private:
    QTcpSocket fSocket;
    QByteArray fPending; // received bytes not yet made into frames
    TChatMsgHdr fLastWireHeader;
    QByteArray fSalt;
};

QByteArray PlainLogonBody(const QString& market, const QString& user, const QString& password,
                          int major = 6, int minor = 4);
QByteArray HashedLogonBody(const QString& market, const QString& user, const QByteArray& digest,
                           int major = 6, int minor = 4);
// MD5(salt + MD5(UTF-8 password + UTF-8 user id)), as the client computes it.
QByteArray ClientDigest(const QByteArray& salt, const QString& password, const QString& user);

// Two firms with one dealer each; the fields differ from every default so that a reply field
// taken from the wrong place shows.
TServerConfig TestConfig();
