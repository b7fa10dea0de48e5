#pragma once
// The one gateway to the dealing server for the rest of the program. Lives on the main thread:
// owns the current transport and discovery threads, keeps what the server said at logon, matches
// replies to requests made with a callback, keeps the list of files held on the server, and hands
// every other message to its owner.

#include "protocol/data.h"
#include "protocol/transport.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <unordered_map>

KOVI_DECLARE_ERROR(EKoviChatClientError, EKoviError);

class TKoviChatClient : public QObject, private TKoviChatTransport::IListener {
public:
    // Events; one that is not set is skipped. `reason` lives only during the call.
    using TStateChangedEvent =
        std::function<void(TKoviChatClient* sender, TChatMarketState state, const EKoviChatTransportError* reason)>;
    using TDataReceivedEvent = std::function<void(TKoviChatClient* sender, const TKoviChatFrame& frame)>;

    // Callbacks; the frame, file, markets and error live only during the call.
    using TReplyAction = std::function<void(const TKoviChatFrame& frame)>;
    using TPasswordAction = std::function<void(const QString& result, const EKoviChatClientError* error)>;
    using TFileAction = std::function<void(TKoviChatFile* file, const EKoviChatClientError* error)>;
    using TMarketsAction =
        std::function<void(const QMap<QString, QString>* markets, const EKoviChatTransportError* error)>;

    static constexpr int kMaxWaitingRequests = 1000;

    explicit TKoviChatClient(QObject* parent = nullptr);
    ~TKoviChatClient() override;

    void Connect(const QString& serverIP, const QString& service, const QString& marketID, const QString& userID,
                 const QString& password, const QString& language, const QString& userAgent);
    void Disconnect();

    // The transport's Write (E10 when the queue is full); false before the first Connect.
    bool Write(TChatMsgType msgType, const QByteArray& content, int32_t address, int32_t userRef, int maxQueueLen);
    bool WriteMessage(char talkCmd, const QString& data, int32_t address, int32_t userRef, int maxQueueLen);

    // A request whose reply, successful or not, goes to `action` and never to OnDataReceived.
    // Raises EKoviChatClientError when kMaxWaitingRequests requests already wait for replies.
    void Execute(TChatMsgType msgType, const QByteArray& content, int32_t address, TReplyAction action);

    void ChangePassword(const QString& oldPassword, const QString& newPassword, TPasswordAction action);
    // By name when `fileName` is not empty, else by number.
    void GetFile(const QString& fileName, int fileNo, TFileAction action);
    void DiscoverMarkets(const QString& serverIP, const QString& service, TMarketsAction action);

    TStateChangedEvent OnStateChanged;
    TDataReceivedEvent OnDataReceived;

    int Timeout() const { return fTimeout; }
    void SetTimeout(int ms);
    // Waits of discovery and logon for the transports and discoveries started from now on.
    void SetTransportTimings(const TTransportTimings& timings) { fTimings = timings; }
    const QString& Host() const { return fHost; }
    const QString& MarketID() const { return fMarketID; }
    TChatMarketState State() const { return fState; }
    // Bytes received on the wire by the current connection (0 without one).
    qint64 BytesReceived() const;
    int Rights() const { return fRights; }
    int DaysToExpire() const { return fDaysToExpire; }
    const QString& FirmID() const { return fFirmID; }
    const QString& FirmName() const { return fFirmName; }
    const QString& FirmCode() const { return fFirmCode; }
    const QString& UserID() const { return fUserID; }
    const QString& UserName() const { return fUserName; }
    const QString& UserEmail() const { return fUserEmail; }
    TAccessMode AccessMode() const { return fAccessMode; }
    int MaxMsgSize() const { return fMaxMsgSize; }
    const QString& Language() const { return fLanguage; }
    bool TestSystem() const { return fTestSystem; }
    const QString& ServerID() const { return fServerID; }
    qint64 SessionID() const { return fSessionID; }
    int WaitingRequests() const { return int(fActionQueue.size()); }
    const TKoviChatList<TKoviChatFile>& FileList() const { return fFileList; }
    int FileSeqNum() const { return fFileSeqNum; }
    bool DebugMode() const { return fDebugMode; }

    // Main thread, from a handler of OnDataReceived that goes on applying its message over several
    // passes of the event loop: the connection's later messages, replies and state changes wait,
    // in order, until ReleaseDeliveries. Stopping the connection still delivers them.
    void HoldDeliveries();
    void ReleaseDeliveries();
    // While deliveries are held: the connection has left the logged-on state, so what is still
    // being applied belongs to a session that is over.
    bool SessionEnding() const;

    // The text of a failed server reply: "<server text> [<command>]".
    static QString ReplyErrorText(const TKoviChatFrame& frame);

private:
    void StateChanged(TKoviChatTransport* sender, TChatMarketState state,
                      std::unique_ptr<EKoviChatTransportError> reason) override;
    void DataReceived(TKoviChatTransport* sender, std::unique_ptr<TKoviChatFrame> frame) override;

    bool DispatchReply(const TKoviChatFrame& frame);
    void TakeLogonData(const TKoviChatFrame& frame);
    void SetAccessMode(char letter);
    void UpdateFileList(const TKoviChatFrame& frame);
    void SetFileContent(const TKoviChatFrame& frame);
    void DoGetFile(TKoviChatFile* file, TFileAction action);
    static void FailAction(const TFileAction& action, const QString& text);
    void StopTransport();
    void StopDiscovery();

    std::unique_ptr<TKoviChatTransport> fTransport;
    QPointer<TKoviChatTransport> fHeldTransport; // whose deliveries are held
    QString fHost;
    TChatMarketState fState = msDisconnected;
    int fRights = 0;
    int fDaysToExpire = 0;
    TAccessMode fAccessMode = amNormal;
    int fMaxMsgSize = 0;
    QString fMarketID;
    QString fFirmID, fFirmName, fFirmCode;
    QString fUserID, fUserName, fUserEmail;
    QString fLanguage;
    bool fTestSystem = false;
    QString fServerID;
    qint64 fSessionID = 0;
    int fTransportWait = 0;
    int fConnectRequests = 0;
    bool fDebugMode;
    int fTimeout = 10000;
    TTransportTimings fTimings;
    std::unique_ptr<TKoviChatDiscovery> fDiscovery;
    int fDiscoveryWait = 0;
    int fDiscoverRequests = 0;
    std::unordered_map<int32_t, TReplyAction> fActionQueue;
    TKoviChatList<TKoviChatFile> fFileList;
    int fFileSeqNum = 0;
    bool fDestroying = false;
};
