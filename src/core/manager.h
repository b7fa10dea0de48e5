#pragma once
// The one dealing-core object: owns the client and through it the session, the firms met in this
// session, the active and finished talks and the captured trades, and raises the events through
// which the window, the alerts and the command line learn about every change.
//
// The session (logon data, timers) lives in manager_session.cpp, the requests in
// manager_requests.cpp, the dispatch of incoming messages in manager_dispatch.cpp.

#include "core/firm.h"
#include "core/talk.h"
#include "core/trade.h"
#include "diag/error.h"
#include "protocol/data.h"
#include "protocol/data_bodies_trades.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TKoviChatClient;
class EKoviChatTransportError;
class TKoviChatFrame;
class TTimerThread;
struct TCMCall;
struct TCMTalkTable;

KOVI_DECLARE_ERROR(EKoviChatManagerError, EKoviError);

// The list an items update is about; only firms are announced so far.
enum TKoviChatItemType : uint8_t { itFirms = 0, itTalks, itTrades };

// The counterparty of a trade to capture: the firm by id, else by code and name; the dealer by id,
// else by name and e-mail.
struct TKoviChatCounterparty {
    QString FirmID, FirmCode, FirmName;
    QString UserID, UserName, UserEmail;

    bool UserSpecified() const { return !UserID.isEmpty() || !UserName.isEmpty(); }
};

class TKoviChatManager : public QObject {
public:
    using TTalkList = std::vector<std::unique_ptr<TKoviChatTalk>>;
    using TTradeList = std::vector<std::unique_ptr<TKoviChatTrade>>;

    // Events; one that is not set is skipped. All are raised on the main thread.
    using TManagerFunc = std::function<bool(TKoviChatManager* sender)>;
    using TManagerEvent = std::function<void(TKoviChatManager* sender)>;
    using TStartSessionEvent = std::function<void(TKoviChatManager* sender, int aDaysToExpire, bool& Accept)>;
    // Either the file's lines or the reason it failed; both live only during the call.
    using TConfigReadEvent =
        std::function<void(TKoviChatManager* sender, const QStringList* aParams, const EKoviError* aReason)>;
    using TStartItemsUpdateEvent =
        std::function<void(TKoviChatManager* sender, TKoviChatItemType aItemType, int aNewItemsCount)>;
    using TEndItemsUpdateEvent = std::function<void(TKoviChatManager* sender, TKoviChatItemType aItemType)>;
    using TSetFirmInfoEvent = std::function<void(TKoviChatManager* sender, int aIndex, TKoviChatFirm* aFirm)>;
    using TFirmEvent = std::function<void(TKoviChatManager* sender, TKoviChatFirm* aFirm)>;
    using TTalkEvent = std::function<void(TKoviChatManager* sender, TKoviChatTalk* aTalk)>;
    using TTalkChangedEvent =
        std::function<void(TKoviChatManager* sender, TKoviChatTalk* aTalk, TTalkNotification aTalkNotification)>;
    using TTradeEvent = std::function<void(TKoviChatManager* sender, TKoviChatTrade* aTrade)>;

    // Local time; the talks' time stamps and acknowledgement time-outs read it.
    using TClock = std::function<QDateTime()>;
    // How talks put their commands on the wire (talk letter, text, call id, talk number).
    using TTalkMessageWriter =
        std::function<bool(char talkCmd, const QString& data, int32_t address, int32_t userRef)>;

    explicit TKoviChatManager(QObject* parent = nullptr);
    ~TKoviChatManager() override;

    // ---- session
    // LoginDlgFunc's answer; false without one.
    bool Connect();
    void DoConnect(const QString& aServer, const QString& aService, const QString& aLogin, const QString& aPassword);
    void Disconnect();
    // Before a disconnect: ends or withdraws every active talk; new rings are ignored from now on.
    void StopTalks(bool RefuseIncoming);
    bool LoadParams() { return OnLoadParams ? OnLoadParams(this) : false; }
    void SaveParams()
    {
        if (OnSaveParams)
            OnSaveParams(this);
    }
    void ChangePassword(const QString& OldPassword, const QString& NewPassword,
                        std::function<void(const QString&, const EKoviError*)> Action);
    // How long the "CheckMsgTimeout" timer sleeps between checks (tests shorten it).
    void SetMsgTimeoutCheckInterval(int ms) { fMsgTimeoutCheckInterval = ms; }
    // How long one pass of the event loop may apply a talk or trade list before the rest waits
    // for the next pass (0: one record a pass).
    void SetListSliceMs(int ms) { fListSliceMs = ms; }
    // A talk or trade list is being applied; the messages after it wait in the client.
    bool IsApplyingList() const { return fListJob != nullptr; }

    TKoviChatClient* ChatClient() const { return fChatClient; }
    uint32_t Ref() const { return fRef; }

    // ---- state of the session
    TChatMarketState State() const;
    bool IsConnected() const { return State() == msConnected; }
    bool IsDisconnected() const { return State() == msDisconnected; }
    bool IsDisconnecting() const { return fDisconnectionInProgress; }
    bool IsInitialized() const { return IsConnected() && fConfigRead; }
    bool IsQueredTalksBodyListEmpty() const { return fQueredTalksBodyList.empty(); }
    bool IsQueredTradesBodyListEmpty() const { return fQueredTradesBodyList.empty(); }
    QString ServerID() const;
    qint64 SessionID() const;
    bool TestSystem() const;
    // The logon values while connected, else empty.
    QString ThisUserID() const;
    QString ThisUserName() const;
    QString ThisUserEmail() const;
    QString ThisFirmID() const;
    QString ThisFirmName() const;
    QString ThisFirmCode() const;
    TKoviChatFirm* ThisFirm() { return FindFirm(ThisFirmID()); }
    bool DebugMode() const { return fDebugMode; }
    void SetDebugMode(bool aValue) { fDebugMode = aValue; }
    const QString& LastErrMsg() const { return fLastErrMsg; }
    // The securities file of this session as the server holds it; empty until it has arrived.
    const QByteArray& Securities() const { return fSecurities; }

    // ---- firms
    // The firm of that id from the firm list; before the list arrived, from the pending firms,
    // where an unknown id gets a new firm. Null once the list is there and lacks the id.
    TKoviChatFirm* FindOrAddFirm(const QString& aFirmID, const QString& aShortName, const QString& aFirmName);
    // The same lookup without adding.
    TKoviChatFirm* FindFirm(const QString& aFirmID) const;
    TKoviChatFirmList& FirmsList() { return fFirmsList; }
    TKoviChatFirmList& PendingFirms() { return fPendingFirms; }

    // ---- talks and trades (owned)
    const TTalkList& ActiveTalks() const { return fActiveTalksList; }
    const TTalkList& FinishedTalks() const { return fFinishedTalksList; }
    // Sorted by TradeNo ascending.
    const TTradeList& Trades() const { return fTradesList; }
    // The trade of that number, inserted in order when new.
    TKoviChatTrade* FindOrAddTrade(int32_t aTradeNo);
    // Binary search; null when the list lacks the number.
    TKoviChatTrade* FindTrade(int32_t aTradeNo) const;
    // Active talks; a ringing incoming call counts only with CountIncoming and when it is not the
    // local dealer's own call to his firm.
    int GetActiveTalksCnt(bool CountIncoming) const;
    // The aIndex-th ringing incoming call, newest first.
    TKoviChatTalk* FindIncomingCall(int aIndex) const;
    enum TTalkKey : uint8_t { tkCallID, tkIntNum, tkTalkID };
    // Newest first among the active talks.
    TKoviChatTalk* FindTalk(int32_t aValue, TTalkKey aKey) const;
    TKoviChatTalk* FindFinishedTalk(int32_t aTalkID) const;
    // The talk itself while this manager still holds it (active or finished), else null: windows
    // that kept a talk's address across an event loop check it here before they touch it.
    TKoviChatTalk* HeldTalk(const TKoviChatTalk* aTalk) const;
    // A finished talk got another number: the look-up by number is rebuilt at its next use.
    void FinishedTalkRenumbered() { fFinishedIndexStale = true; }

    // ---- talk requests
    // Takes the talk and places the call to its counterparty firm. False when the call request
    // could not be written (no connection, the send queue full): nothing went out, the talk has
    // ended as cancelled, and LastErrMsg says why. Whoever places several calls learns which left.
    bool MakeCall(std::unique_ptr<TKoviChatTalk> aTalk, TChatCallFlags aFlags);
    void AcceptTalk(TKoviChatTalk* aTalk);
    void StopTalk(TKoviChatTalk* aTalk, bool RefuseIncoming);
    void Interrupt(TKoviChatTalk* aTalk);
    // Moves the talk to the finished list with its final state.
    void EndTalk(TKoviChatTalk* aTalk);

    // ---- the conversation (manager_conversation.cpp)
    // Sends the talk's NotSentText as a phrase, with the word, as a confirmation or its revocation,
    // or rings the bell; a changed ticket travels first. False when nothing was sent.
    bool SendChatText(TKoviChatTalk* aTalk, TChatTextType aTextType);
    // One talk command or acknowledgement from the counterparty's client.
    void HandleTalkCommand(const QDateTime& aTime, char aLetter, const QString& aText, TKoviChatTalk* aTalk);

    // ---- trade requests; the reply goes to Action (frame or error, each only during the call)
    using TTradeAction = std::function<void(const TKoviChatFrame* aFrame, const EKoviChatManagerError* aError)>;
    void SendTrade(const TKoviChatTicket* aTicket, int32_t aTradeNo, const QDateTime& aTradeDate,
                   const TKoviChatCounterparty& aCounterparty, TKoviTradeStatus aStatus, int32_t aTalkID,
                   TTradeAction Action);
    void CancelTrade(int32_t aTradeNo, TTradeAction Action);
    // The capture request SendTrade puts on the wire.
    static TCMCaptureTrade CaptureTradeBody(const TKoviChatTicket* aTicket, int32_t aTradeNo,
                                            const QDateTime& aTradeDate, const TKoviChatCounterparty& aCounterparty,
                                            TKoviTradeStatus aStatus, int32_t aTalkID);

    // ---- incoming messages (the client's events; public for tests that feed frames)
    void HandleStateChanged(TKoviChatClient* Sender, TChatMarketState aState, const EKoviChatTransportError* Reason);
    void HandleFrame(TKoviChatClient* Sender, const TKoviChatFrame& Frame);
    void CheckMsgTimeout();
    int32_t TalksSeqNum() const { return fTalksSeqNum; }
    int32_t FirmsStatusSeqNum() const { return fFimsStatusSeqNum; }
    int32_t TradesSeqNum() const { return fTradesSeqNum; }

    // ---- what a talk uses
    QDateTime Now() const { return fClock ? fClock() : QDateTime::currentDateTime(); }
    void SetClock(TClock aClock) { fClock = std::move(aClock); }
    bool WriteTalkMessage(char talkCmd, const QString& data, int32_t address, int32_t userRef);
    // Null puts the client back.
    void SetTalkMessageWriter(TTalkMessageWriter aWriter) { fTalkMessageWriter = std::move(aWriter); }
    // How MakeCall puts its request on the wire (the request, the talk's number); true when it
    // was written. Null puts the client back, which writes only during a logged-on session.
    using TCallRequestWriter = std::function<bool(const TCMCall& aRequest, int32_t userRef)>;
    void SetCallRequestWriter(TCallRequestWriter aWriter) { fCallRequestWriter = std::move(aWriter); }
    void DoTalkChanged(TKoviChatTalk* aTalk, TTalkNotification aNotification);
    void DoUpdateBlotterItem(TKoviChatTalk* aTalk);

    // ---- events
    TManagerFunc LoginDlgFunc;
    TManagerFunc OnLoadParams;
    TManagerEvent OnSaveParams;
    TManagerEvent OnConStateChanged;
    TStartSessionEvent OnStartSession;
    TManagerEvent OnError;
    TConfigReadEvent OnConfigRead;
    // The securities file has arrived (Securities()); the data module's table fills from it.
    TManagerEvent OnSecuritiesRead;
    TStartItemsUpdateEvent OnStartItemsUpdate;
    TEndItemsUpdateEvent OnEndItemsUpdate;
    TSetFirmInfoEvent OnSetFirmInfo;
    TFirmEvent OnSetFirmOnline;
    TTalkEvent OnIncomingCall;
    TTalkEvent OnOutgoingCall;
    TTalkEvent OnCallEnd;
    TTalkEvent OnAcceptCall;
    TTalkEvent OnRejectCall;
    TTalkEvent OnCancelCall;
    TTalkChangedEvent OnTalkChanged;
    TTalkEvent OnNewTalkItem;
    TTalkEvent OnUpdateBlotterItem;
    TTalkEvent OnInterruptRejected;
    TTradeEvent OnTradeChanged;
    // The server's system message (text), for the window's box or the dealer's line.
    std::function<void(TKoviChatManager* sender, const QString& aText)> OnAdminMessage;

private:
    void RequestSessionData();
    void DownloadConfig();
    void DownloadLookups();
    void StopTimers();
    void StartBodyQuery();
    // Asks for the bodies waiting, as many as the send queue takes; true when none is left.
    bool QueryBodies();
    // A body reply leaves room in the send queue: the next requests go at once instead of at the
    // timer's next tick, still within the queue's limit.
    void RefillBodyQuery();
    void StopBodyQuery();
    bool WriteCallRequest(const TCMCall& aRequest, int32_t userRef);
    void ReportFrameError(const TKoviChatFrame& Frame);
    void RaiseError();
    TKoviChatTalk* TalkOrRaise(int32_t aValue, TTalkKey aKey) const;
    // The active talk a reply to our own call request is about: by our reference, and for a
    // hang-up also by call id (a call to one's own firm rings here under the same call id).
    TKoviChatTalk* RequestTalk(const TKoviChatFrame& Frame) const;
    // Ends a talk the server no longer knows (listed without a call id): a hang-up would only be
    // refused, again at every check.
    void EndUnreachableTalk(TKoviChatTalk* aTalk);
    std::unique_ptr<TKoviChatTalk> TakeActiveTalk(TKoviChatTalk* aTalk);
    void AddFinishedTalk(std::unique_ptr<TKoviChatTalk> aTalk);
    void ClearFinishedTalks();
    // The finished talks of a number, in list order.
    const std::vector<TKoviChatTalk*>* FinishedTalksNumbered(int32_t aTalkID) const;

    void CheckAck(TKoviChatTalk* aTalk, char aLetter);
    void AddItemAndAnnounce(TKoviChatTalk* aTalk, const QString& aText, TTalkItemType aType, const QDateTime& aTime);
    void HandleCounterpartyCommand(const QDateTime& aTime, char aLetter, const QString& aText, TKoviChatTalk* aTalk);
    void HandleAcknowledgement(const QDateTime& aTime, char aLetter, const QString& aText, TKoviChatTalk* aTalk);

    void HandleCallReply(const TKoviChatFrame& Frame);
    void HandleRingStart(const TKoviChatFrame& Frame);
    void HandleRingStop(const TKoviChatFrame& Frame);
    void HandlePickup(const TKoviChatFrame& Frame);
    void HandleAsyncHangup(const TKoviChatFrame& Frame);
    void HandleCallRefused(const TKoviChatFrame& Frame);
    void HandleAsyncMessage(const TKoviChatFrame& Frame);
    void HandleTalks(const TKoviChatFrame& Frame);
    // The talk and trade lists (manager_lists.cpp).
    struct TListJob;
    void StartList(const TKoviChatFrame& Frame);
    // Applies the list's next records: a slice of them (then the rest from the event loop, the
    // client holding the messages behind), else all.
    void ApplyList(bool Sliced);
    // Ends the list being applied, its sequence number taken when it was applied whole.
    void EndList(bool Applied);
    void ApplyTalkRecord(const TCMTalkTable& rec, const QString& me);
    void ApplyTradeRecord(const TCMTradeTable& rec);
    void HandleTalkBody(const TKoviChatFrame& Frame);
    void HandleFirms(const TKoviChatFrame& Frame);
    void HandleFirmStatus(const TKoviChatFrame& Frame);
    void HandleAdminMsg(const TKoviChatFrame& Frame);
    void HandleTrades(const TKoviChatFrame& Frame);
    void HandleTradeBody(const TKoviChatFrame& Frame);

    uint32_t fRef;                       // the process id: user reference of session requests
    TKoviChatClient* fChatClient;        // owned (Qt child)
    bool fDebugMode;
    bool fDisconnectionInProgress = false;
    bool fConfigRead = false;
    std::vector<std::unique_ptr<TTimerThread>> fTimersList;
    std::unique_ptr<TTimerThread> fQueryBodyThread;
    static constexpr int kBodyQueryIdleTicks = 100; // of 10 ms
    int fBodyQueryIdleTicks = 0;
    int fMsgTimeoutCheckInterval = 5000;
    int32_t fFimsStatusSeqNum = 0;
    int32_t fTalksSeqNum = 0;
    int32_t fTradesSeqNum = 0;
    std::unique_ptr<TListJob> fListJob;
    quint64 fListGeneration = 0; // moves on whenever a list ends: a slice queued for it drops out
    int fListSliceMs = 8;
    // The session is being left (a disconnect or a new logon asked for): lists still arriving
    // from it are dropped until the next session starts.
    bool fListsCancelled = false;
    std::vector<int32_t> fQueredTalksBodyList;  // last in, first fetched
    std::vector<int32_t> fQueredTradesBodyList;
    TTalkList fActiveTalksList;
    TTalkList fFinishedTalksList;
    // The finished talks by number, so that lists of thousands of talks and trades are merged in
    // linear time; rebuilt when a finished talk is renumbered.
    mutable std::unordered_map<int32_t, std::vector<TKoviChatTalk*>> fFinishedByID;
    mutable bool fFinishedIndexStale = false;
    // Call ids of this session's talks that have ended: a late hang-up for one of them (both
    // sides ended at once) is normal.
    std::unordered_set<int32_t> fEndedCallIDs;
    TTradeList fTradesList;
    TKoviChatFirmList fFirmsList;
    TKoviChatFirmList fPendingFirms;
    QString fLastErrMsg;
    QByteArray fSecurities;
    TClock fClock;
    TTalkMessageWriter fTalkMessageWriter;
    TCallRequestWriter fCallRequestWriter;
};
