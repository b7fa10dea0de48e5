#pragma once
// The connection to the dealing server. One worker thread per connection finds the server (UDP
// probe), connects, logs on, then alternates between reading one message and writing one queued
// message, sends heartbeats when idle, and logs off when told to stop. Other threads only queue
// messages. Everything the worker learns reaches the listener on the main thread, in order,
// through the Qt event loop; the worker never waits for it.

#include "protocol/data.h"
#include "protocol/main_thread_inbox.h"
#include "protocol/frame_codec.h"
#include "protocol/zsockets.h"

#include <QMap>
#include <QThread>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Waits of discovery and logon. Tests shorten them; the program keeps the defaults.
struct TTransportTimings {
    int DiscoveryAttempts = 3;
    int DiscoveryWait = 2000; // ms for an answer to each probe round
    int HelloWait = 3000;     // ms for cmAsyncHello before the plain logon is used
    int IdleWait = 1000;      // ms of the receive wait; bounds the reaction to Terminate
};

// What the two threads share: the server address and the UDP probe that finds the server.
class TKoviChatThread : public QThread {
public:
    TKoviChatThread(int timeout, QString serverIP, QString service);
    ~TKoviChatThread() override;

    // Asks the thread to end its work; the owner then waits for it.
    virtual void Terminate() { requestInterruption(); }

    void SetTimings(const TTransportTimings& timings) { fTimings = timings; }
    QString Host() const { return fHost; }

    // Main thread: waits for the thread to end and runs meanwhile only its own notifications (its
    // last state changes and results), never other events: no input, timer or painting runs
    // inside a stop. Its handlers may call back into the owner, even stop this thread again.
    void WaitDelivering();
    // Main thread: delivers at once the notifications still waiting.
    void DeliverPending() { fInbox.Flush(); }
    // Main thread: the notifications after the one being handled wait, in order, until
    // ReleaseDelivery (see TMainThreadInbox::Hold); WaitDelivering still delivers them all.
    void HoldDelivery() { fInbox.Hold(); }
    void ReleaseDelivery() { fInbox.Release(); }

protected:
    // Finds the server: fHost and fPort from the UDP answer, else the first configured address
    // at fService. On failure `errorText` holds "\r\n<class>: <message>" of the cause, if any.
    bool FindServer(QString& errorText);
    std::unique_ptr<TZSocket> OpenSocket();

    QString fServerIP;
    QString fService;
    QString fHost;
    QString fPort;
    std::atomic<int> fTimeout;
    TTransportTimings fTimings;
    // What the thread learns reaches the main thread through it, in order.
    TMainThreadInbox fInbox{this};
};

class TKoviChatTransport : public TKoviChatThread {
public:
    class IListener {
    public:
        virtual ~IListener() = default;
        // `reason` carries the text of the error that ended or prevented the connection.
        virtual void StateChanged(TKoviChatTransport* sender, TChatMarketState state,
                                  std::unique_ptr<EKoviChatTransportError> reason) = 0;
        virtual void DataReceived(TKoviChatTransport* sender, std::unique_ptr<TKoviChatFrame> frame) = 0;
    };

    // The owner starts the thread with start() once the object is built.
    TKoviChatTransport(IListener* listener, int timeout, QString serverIP, QString service, QString marketID,
                       QString userID, QString password, QString language, QString userAgent);
    ~TKoviChatTransport() override;

    // Queues one message (any thread). True when queued while the connection exists; false when
    // dropped because more than `maxQueueLen` (>= 0) messages wait, or when not yet connected (the
    // message stays queued then). Raises E10 when more than 10 messages wait.
    bool Write(TChatMsgType msgType, const char* buffer, int length, int32_t address, int32_t userRef,
               int maxQueueLen);
    bool Write(TChatMsgType msgType, const QByteArray& content, int32_t address, int32_t userRef, int maxQueueLen)
    {
        return Write(msgType, content.constData(), int(content.size()), address, userRef, maxQueueLen);
    }

    QByteArray HashPassword(const QString& password, bool applySalt) const;

    void Terminate() override;

    int Timeout() const { return fTimeout; }
    void SetTimeout(int ms);
    int HeartbeatTimeout() const { return fHeartbeatTimeout; }
    void SetHeartbeatTimeout(int ms) { fHeartbeatTimeout = ms; }
    TChatMarketState State() const { return fState; }
    QString MarketID() const { return fMarketID; }
    QString UserID() const { return fUserID; }
    bool DebugMode() const { return fDebugMode; }
    void SetDebugMode(bool on) { fDebugMode = on; }
    // Bytes read from the socket so far, headers included: what the connection cost on the wire.
    qint64 BytesReceived() const { return fBytesReceived; }

protected:
    void run() override;

private:
    bool Logon();
    void Logoff();
    void ReceiveMessage();
    int SendQueued();
    bool SendHeartbeat();
    std::unique_ptr<TKoviChatFrame> ReadFrame();
    std::unique_ptr<TKoviChatFrame> WaitFrame(int timeout);
    QByteArray LogonBody() const;
    void ReleaseSocket();

    void SetState(TChatMarketState state);
    void NotifyStateChanged(TChatMarketState state, std::unique_ptr<EKoviChatTransportError> reason);
    void NotifyDataReceived(std::unique_ptr<TKoviChatFrame> frame);
    void TraceSent(const QByteArray& message) const;
    void TraceReceived(const TKoviChatFrame& frame) const;

    QString fMarketID;
    QString fUserID;
    QString fPassword;
    QString fLanguage;
    QString fUserAgent;
    std::unique_ptr<TZSocket> fSocket;
    std::deque<QByteArray> fQueue;
    mutable std::mutex fLock; // guards fQueue and the existence of fSocket
    std::atomic<TChatMarketState> fState = msDisconnected;
    QString fErrorMsg;
    IListener* fListener;
    QByteArray fSalt;
    std::atomic<bool> fDebugMode;
    std::atomic<int> fHeartbeatTimeout = 10000;
    uint32_t fLastWriteTime = 0;
    std::atomic<qint64> fBytesReceived = 0;
};

// Finds the server and asks it for its markets over a short-lived connection of its own.
class TKoviChatDiscovery : public TKoviChatThread {
public:
    using TMarkets = QMap<QString, QString>; // market id -> name
    using TAction = std::function<void(std::unique_ptr<TMarkets> markets,
                                       std::unique_ptr<EKoviChatTransportError> reason)>;

    TKoviChatDiscovery(int timeout, QString serverIP, QString service, TAction action);
    ~TKoviChatDiscovery() override;

protected:
    void run() override;

private:
    void NotifyMarketDetect(std::unique_ptr<TMarkets> markets, std::unique_ptr<EKoviChatTransportError> reason);
    TAction fAction;
};

// Text of a socket message with a time stamp, as the debug trace prints it.
QString TraceTime();
