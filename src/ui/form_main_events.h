#pragma once
// The manager's events as the main window sees them: the four grids kept current, the alerts
// raised, the session's state handed to the window. The window provides what only it has (the
// current talk, the talk text, the phrase box, the ticket panel, message boxes) through
// IMainWindowHost; everything that may open a box or a dialog is queued by the host, never run
// inside a manager event.

#include "core/manager.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class TAlertManager;
class TBlotterView;
class TFirmsView;
class TTalksView;
class TTradesView;

class IMainWindowHost {
public:
    virtual ~IMainWindowHost() = default;
    virtual void UpdateCaption() = 0;
    virtual void UpdateServerLabels() = 0;
    // The window is the active one (new-event flags clear only then).
    virtual bool IsActiveForm() const = 0;
    virtual TKoviChatTalk* CurrentTalk() const = 0;
    virtual void RenderCurrentTalk() = 0;
    // The current talk's newest item, appended to its text.
    virtual void AppendTalkItem(const QString& aText, TTalkItemType aType, const QDateTime& aTime) = 0;
    virtual void ReloadTicket() = 0;
    virtual void UpdateTicketFrameEnabled() = 0;
    virtual void FocusPhrase() = 0;
    // Empties the phrase box when it still holds this text (the phrase was delivered).
    virtual void ClearPhraseIfEqual(const QString& aText) = 0;
    // Each of these runs later, from the window's queue.
    virtual void PostProposeTrade() = 0;
    virtual void PostPasswordExpiry(int aDays) = 0;
    virtual void PostInfo(const QString& aText) = 0;
    virtual void PostError(const QString& aText) = 0;
    // The connection is down: close or log on again as the window intends (queued by the host).
    virtual void SessionDisconnected() = 0;
    virtual void SignInChat() = 0;
    virtual void SetBusyCursor(bool aBusy) = 0;
};

class TMainFormEvents : public QObject {
public:
    // The tick of the batched refresh; tests give their own.
    using TTick = std::function<quint32()>;

    TMainFormEvents(TKoviChatManager* aManager, IMainWindowHost* aHost, TFirmsView* aFirms, TTalksView* aTalks,
                    TBlotterView* aBlotter, TTradesView* aTrades, TAlertManager* aAlerts, QObject* parent = nullptr);
    // The manager may outlive this object by a little (it goes with the window): its events are
    // taken back here.
    ~TMainFormEvents() override;

    void SetTick(TTick aTick) { fTick = std::move(aTick); }
    bool SessionOpened() const { return fSessionOpened; }

    // The window's own uses of the refreshes.
    void RefreshTalkRow(TKoviChatTalk* aTalk);
    void RefreshBlotterRow(const TKoviChatTalk* aTalk);
    void RefreshTradeRow(const TKoviChatTrade* aTrade);
    // The object a row names, found in the manager's lists (it may be gone: null then).
    TKoviChatTalk* ResolveTalk(const TKoviChatTalk* aTalk) const;
    // Empties the grids that point into the manager's lists (before the manager frees them).
    void ClearObjectViews();
    // Batches still open are closed (the next refresh would otherwise wait for another row).
    void FlushBatches();
    // The language changed: the talk rows' call labels ("[A] Incoming call", "Outgoing call")
    // are written again in it.
    void Relocalize();

    // Refused captures are shown and logged; tests read the texts here too.
    const QStringList& CaptureErrors() const { return fCaptureErrors; }

private:
    void Connect();
    void OnConStateChanged();
    void OnIncomingCall(TKoviChatTalk* aTalk);
    void OnOutgoingCall(TKoviChatTalk* aTalk);
    void OnAcceptCall(TKoviChatTalk* aTalk);
    void OnCallEnd(TKoviChatTalk* aTalk);
    void OnTalkChanged(TKoviChatTalk* aTalk, TTalkNotification aNotification);
    void OnNewTalkItem(TKoviChatTalk* aTalk);
    void OnTradeChanged(TKoviChatTrade* aTrade);
    void ReplaceTalkRow(TKoviChatTalk* aTalk);
    void RelabelIncomingCalls();
    void AutoCapture(TKoviChatTalk* aTalk);
    void ClearNewEvent(TKoviChatTalk* aTalk);
    quint32 Tick() const;

    QPointer<TKoviChatManager> fManager;
    IMainWindowHost* fHost;
    TFirmsView* fFirms;
    TTalksView* fTalks;
    TBlotterView* fBlotter;
    TTradesView* fTrades;
    QPointer<TAlertManager> fAlerts;
    TTick fTick;
    bool fSessionOpened = false;
    bool fBlotterLoading = false; // the manager announced a talk list
    quint32 fBlotterUpdateStartTime = 0;
    quint32 fTradesUpdateStartTime = 0;
    // A batch left open by the 500 ms rule is closed here if no further row comes to close it.
    QTimer fBlotterFlush;
    QTimer fTradesFlush;
    QStringList fCaptureErrors;
    QString fOutgoingCallText; // as the talk rows of ringing outgoing calls show it
};
