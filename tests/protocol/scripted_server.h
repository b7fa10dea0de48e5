#pragma once
// A misbehaving server for the tests: accepts one connection on loopback and runs a script
// against it on its own thread, speaking raw bytes through TZSocket.

#include "protocol/data.h"
#include "protocol/zsockets.h"

#include <functional>
#include <string>
#include <thread>

class TScriptedServer {
public:
    using TScript = std::function<void(TZSocket& peer)>;

    explicit TScriptedServer(TScript script);
    ~TScriptedServer();

    QString Port() const { return QString::number(fPort); }
    void Join();
    // What the script threw, if anything (for EXPECT_EQ(..., "")).
    std::string Failure() const { return fFailure; }

    // A loopback TCP port that nothing listens on (just released).
    static uint16_t UnusedPort();

private:
    int fListener = -1;
    uint16_t fPort = 0;
    std::thread fThread;
    std::string fFailure;
};

// Raw message helpers for scripts.
struct TRawMessage {
    TChatMsgHdr Header;
    QByteArray Body;
};
TRawMessage ReadRawMessage(TZSocket& peer);
void SendRawMessage(TZSocket& peer, TChatMsgType type, const QByteArray& body, int32_t address, int32_t ref,
                    uint8_t flags = cfOk);
void SendRawHeader(TZSocket& peer, int msgType, int32_t msgLen, int32_t uncLen, uint8_t flags = cfOk);
QByteArray ValidLogonReply();
// Greets (optionally), answers the logon and returns its body.
QByteArray AcceptLogon(TZSocket& peer, bool greet);
