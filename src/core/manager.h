#pragma once
// The one dealing-core object: owns the client and through it the session, the firms met in this
// session, the active and finished talks and the captured trades, and raises the events through
// which the window, the alerts and the command line learn about every change.
//
// This is the base the session (logon data, timers), the requests (calls, trades) and the
// dispatch of incoming messages grow on; so far it holds the lists, the lookups and the events,
// and what a talk needs from its manager.

#include "core/firm.h"
#include "core/talk.h"
#include "core/trade.h"
#include "diag/error.h"
#include "protocol/data.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TKoviChatClient;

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

    TKoviChatClient* ChatClient() const { return fChatClient; }
    uint32_t Ref() const { return fRef; }

    // ---- state of the session
    TChatMarketState State() const;
    bool IsConnected() const { return State() == msConnected; }
    bool IsDisconnected() const { return State() == msDisconnected; }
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

    // ---- what a talk uses
    QDateTime Now() const { return fClock ? fClock() : QDateTime::currentDateTime(); }
    void SetClock(TClock aClock) { fClock = std::move(aClock); }
    bool WriteTalkMessage(char talkCmd, const QString& data, int32_t address, int32_t userRef);
    // Null puts the client back.
    void SetTalkMessageWriter(TTalkMessageWriter aWriter) { fTalkMessageWriter = std::move(aWriter); }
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

private:
    uint32_t fRef;                       // the process id: user reference of session requests
    TKoviChatClient* fChatClient;        // owned (Qt child)
    bool fDebugMode;
    TTalkList fActiveTalksList;
    TTalkList fFinishedTalksList;
    TTradeList fTradesList;
    TKoviChatFirmList fFirmsList;
    TKoviChatFirmList fPendingFirms;
    QString fLastErrMsg;
    TClock fClock;
    TTalkMessageWriter fTalkMessageWriter;
};
