#pragma once
// One dealer's TCP connection: reads frames, greets, keeps the logon state and hands each request
// to the handler registered for its command. Handlers answer through Reply/ReplyError and reach
// the rest of the server (configuration, other sessions) through Server().
//
// A connection costs the server little until it logs on: it must do so within the logon time-out,
// and until then only messages of a logon's size are read. Afterwards each pass of the event
// loop serves a connection a bounded amount, so one busy dealer cannot keep the others waiting.

#include "server/paged_replies.h"
#include "server/server_config.h"

#include "protocol/data.h"
#include "protocol/frame_codec.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QTcpSocket;
class TDealingServer;

// What a logged-on connection knows about its dealer.
struct TDealerLogon {
    const TUserConfig* User = nullptr;
    const TFirmConfig* Firm = nullptr;
    const TMarketConfig* Market = nullptr;
    qint64 SessionID = 0;
    char Language = 0;  // as the client announced it (hashed logon only)
    QString ClientID;   // hashed logon only
};

class TServerSession : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the connected socket.
    TServerSession(QTcpSocket* socket, int connectionID, TDealingServer& server);

    int ConnectionID() const { return fConnectionID; }
    const QString& Peer() const { return fPeer; }
    TDealingServer& Server() const { return fServer; }

    // The salt sent in the greeting; empty when the connection was not greeted.
    const QByteArray& Salt() const { return fSalt; }
    // True while the connection's very first message is being handled.
    bool IsFirstMessage() const { return fHandlingFirst; }

    bool IsLoggedOn() const { return fLogon.User != nullptr; }
    const TDealerLogon& Logon() const { return fLogon; }
    // From now on the dealer may send messages of any real size and is no longer timed out.
    void SetLoggedOn(TDealerLogon logon);
    // The peer's address without the port.
    const QHostAddress& PeerAddress() const { return fPeerAddress; }
    // Counts one more failed logon and returns the count so far.
    int CountFailedLogon() { return ++fFailedLogons; }

    // Replies echo the request's command and Ref.
    void Reply(const TKoviChatFrame& request, const QByteArray& body = {}, uint8_t flags = cfOk,
               int32_t address = 0);
    void ReplyError(const TKoviChatFrame& request, const QString& text);
    void SendAsync(TChatMsgType type, const QByteArray& body, int32_t address = 0);
    // A list reply that may need several messages (see TPagedReplies); `since` is the sequence
    // number the request carried.
    void ReplyInPages(const TKoviChatFrame& request, int32_t since, TPagedReplies::TSource source);

    // Closes once everything written so far has left; nothing more is read.
    void Close();
    bool IsClosing() const { return fClosing; }

    // Logs "<event> conn=<n> <details>".
    void LogEvent(const QString& event, const QString& details = {}) const;

Q_SIGNALS:
    // The connection is gone; the server drops the session.
    void Closed(TServerSession* session);

private:
    enum class TGreeting { Pending, Sent, Skipped };

    void OnReadyRead();
    // Handles the frames that have arrived, up to a budget per pass of the event loop.
    void Serve();
    void OnDisconnected();
    void Handle(const TKoviChatFrame& frame);
    void Dispatch(const TKoviChatFrame& frame);
    void Greet();
    void ProtocolError(const QString& reason);
    void Send(const QByteArray& message);

    TDealingServer& fServer;
    QTcpSocket* fSocket;
    const int fConnectionID;
    QString fPeer;
    QHostAddress fPeerAddress;
    TFrameReader fReader;
    bool fServeQueued = false;
    QTimer fHelloTimer;
    QTimer fLogonTimer;
    TGreeting fGreeting = TGreeting::Skipped;
    QByteArray fSalt;
    bool fFirstMessageSeen = false;
    bool fHandlingFirst = false;
    bool fClosing = false;
    bool fClosedSignalled = false;
    TDealerLogon fLogon;
    int fFailedLogons = 0;
    TPagedReplies fPaged;
};
