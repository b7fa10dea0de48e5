/*
 * Binds the chat manager's callbacks to the window's models and to the host window. Connect
 * installs one lambda per manager event, and the destructor clears the same eighteen callbacks.
 * Firm, talk, blotter and trade changes are written into the firms, talks, blotter and trades
 * models. Alerts are raised through the alert manager, and anything that needs the window
 * (caption, ticket, prompts, errors) goes through IMainWindowHost. Blotter and trade refreshes are
 * grouped into model batches that close when the manager's queued bodies run out, when more than
 * 500 ms have passed, or when a single-shot timer fires.
 */
#include "ui/form_main_events.h"

#include "core/firm.h"
#include "diag/logging.h"
#include "i18n/localize.h"
#include "settings/alerts.h"
#include "settings/settings.h"
#include "ticket/ticket.h"
#include "ui/blotter_view.h"
#include "ui/firms_view.h"
#include "ui/talks_view.h"
#include "ui/trades_view.h"

#include <QElapsedTimer>

namespace {

// The 500 ms rule: a batch of rows stays open while bodies keep coming, at most this long.
constexpr quint32 kBatchMs = 500;

// Only the first "%s" is replaced, and text without one is returned unchanged. For example, "%s
// refused" with "ABC" gives "ABC refused".
QString FillPlace(QString text, const QString& argument)
{
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}

// Sets raise to false for tnNone, tnTalkRefine, tnTalkEnd and any value not listed. The atConnect
// returned then is a filler that the caller ignores.
TAlertType AlertOf(TTalkNotification aNotification, bool& raise)
{
    raise = true;
    switch (aNotification) {
    case tnIncomingMsg: return atIncomingMessage;
    case tnReceiveWord: return atWordIsReceived;
    case tnLostWord: return atInterrupted;
    case tnStealWord: return atStealWord;
    case tnTicketChanged: return atTicketChanged;
    case tnTheyPreConfirm: return atPreConfirmation;
    case tnTheyUnPreConfirm: return atUnPreConfirmation;
    case tnTheyConfirm: return atConfirmation;
    case tnTheyUnConfirm: return atUnConfirmation;
    case tnNone:
    case tnTalkRefine:
    case tnTalkEnd: break;
    }
    raise = false;
    return atConnect;
}

// Used to hide ticket lines from the transcript when the talk's style does not show tickets.
bool IsTicketItem(TTalkItemType type)
{
    return type == titInTicket || type == titOutTicket;
}

} // namespace

// Connect dereferences the manager without a check, so aManager must not be null. The views and
// host are used unchecked as well, while aAlerts may be null.
TMainFormEvents::TMainFormEvents(TKoviChatManager* aManager, IMainWindowHost* aHost, TFirmsView* aFirms,
                                 TTalksView* aTalks, TBlotterView* aBlotter, TTradesView* aTrades,
                                 TAlertManager* aAlerts, QObject* parent)
    : QObject(parent),
      fManager(aManager),
      fHost(aHost),
      fFirms(aFirms),
      fTalks(aTalks),
      fBlotter(aBlotter),
      fTrades(aTrades),
      fAlerts(aAlerts)
{
    for (QTimer* timer : {&fBlotterFlush, &fTradesFlush}) {
        timer->setSingleShot(true);
        timer->setInterval(int(kBatchMs));
    }
    // A batch left open by RefreshBlotterRow or RefreshTradeRow is closed here, 500 ms after it
    // opened, if no later refresh closed it first.
    connect(&fBlotterFlush, &QTimer::timeout, this, [this] { fBlotter->BlotterModel()->EndBatch(); });
    connect(&fTradesFlush, &QTimer::timeout, this, [this] { fTrades->TradesModel()->EndBatch(); });
    Connect();
}

// Clearing every callback keeps the manager from calling lambdas that capture this destroyed
// object.
TMainFormEvents::~TMainFormEvents()
{
    if (TKoviChatManager* m = fManager) {
        m->OnConStateChanged = nullptr;
        m->OnStartSession = nullptr;
        m->OnError = nullptr;
        m->OnConfigRead = nullptr;
        m->OnStartItemsUpdate = nullptr;
        m->OnEndItemsUpdate = nullptr;
        m->OnSetFirmInfo = nullptr;
        m->OnSetFirmOnline = nullptr;
        m->OnIncomingCall = nullptr;
        m->OnOutgoingCall = nullptr;
        m->OnAcceptCall = nullptr;
        m->OnRejectCall = nullptr;
        m->OnCancelCall = nullptr;
        m->OnCallEnd = nullptr;
        m->OnTalkChanged = nullptr;
        m->OnNewTalkItem = nullptr;
        m->OnUpdateBlotterItem = nullptr;
        m->OnTradeChanged = nullptr;
    }
}

// Without an injected fTick, one function-local clock shared by all instances starts on the first
// call. Its milliseconds are cut to 32 bits and wrap after about 49.7 days, and the quint32
// subtraction in the batch checks still gives the right difference across the wrap.
quint32 TMainFormEvents::Tick() const
{
    if (fTick)
        return fTick();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return quint32(clock.elapsed());
}

void TMainFormEvents::Connect()
{
    TKoviChatManager* m = fManager;
    m->OnConStateChanged = [this](TKoviChatManager*) { OnConStateChanged(); };
    // Days of 0 refuses the session. Days of 0 or more queues the expiry prompt, and negative days
    // (no expiry news) signs into chat only when the chat option is on.
    m->OnStartSession = [this](TKoviChatManager*, int days, bool& accept) {
        accept = days != 0;
        if (days >= 0)
            fHost->PostPasswordExpiry(days);
        else if (SettingsInstance().GlobalOptions().KvtChatEnabled())
            fHost->SignInChat();
    };
    m->OnError = [this](TKoviChatManager* sender) { fHost->PostError(sender->LastErrMsg()); };
    // Lines are name=value with case-insensitive, trimmed names. Lines with no '=' or with '='
    // first are skipped, and a later duplicate wins. Both servers are stored only when both are
    // non-empty. An error, null params or one missing name leaves the stored servers as they were
    // and makes them configurable instead.
    m->OnConfigRead = [](TKoviChatManager*, const QStringList* params, const EKoviError* reason) {
        TGlobalOptions& options = SettingsInstance().GlobalOptions();
        QString chat, auth;
        if (!reason && params) {
            for (const QString& line : *params) {
                const qsizetype eq = line.indexOf(u'=');
                if (eq <= 0)
                    continue;
                const QString name = line.left(eq).trimmed();
                if (name.compare(QStringLiteral("ChatServer"), Qt::CaseInsensitive) == 0)
                    chat = line.mid(eq + 1).trimmed();
                else if (name.compare(QStringLiteral("AuthServer"), Qt::CaseInsensitive) == 0)
                    auth = line.mid(eq + 1).trimmed();
            }
        }
        const bool both = !chat.isEmpty() && !auth.isEmpty();
        if (both) {
            options.SetChatServer(chat);
            options.SetAuthServer(auth);
        }
        options.SetChatServerConfigurable(!both);
    };
    // Only firm and talk lists are handled. The talk list opens a blotter batch with sorting
    // suspended, and fBlotterLoading records that this batch is open.
    m->OnStartItemsUpdate = [this](TKoviChatManager*, TKoviChatItemType type, int count) {
        if (type == itFirms) {
            fFirms->FirmsModel()->BeginUpdate(count);
            fHost->SetBusyCursor(true);
        } else if (type == itTalks) {
            fBlotterLoading = true;
            fBlotter->Proxy()->SuspendSorting();
            fBlotter->BlotterModel()->BeginBatch();
            fHost->SetBusyCursor(true);
        }
    };
    m->OnEndItemsUpdate = [this](TKoviChatManager*, TKoviChatItemType type) {
        if (type == itFirms) {
            fFirms->FirmsModel()->EndUpdate();
            fHost->SetBusyCursor(false);
        } else if (type == itTalks && fBlotterLoading) {
            fBlotterLoading = false;
            fBlotter->BlotterModel()->EndBatch();
            fBlotter->Proxy()->ResumeSorting();
            fHost->SetBusyCursor(false);
        }
    };
    m->OnSetFirmInfo = [this](TKoviChatManager* sender, int index, TKoviChatFirm* firm) {
        if (!firm)
            return;
        // Only the dealer's own firm changes the caption, so other firms' info does not refresh
        // it.
        const bool own = firm->FirmID() == sender->ThisFirmID();
        fFirms->FirmsModel()->SetFirmInfo(index, {firm->Online(), own, firm->FirmID(), firm->FirmName(),
                                                   firm->ShortName()});
        if (own)
            fHost->UpdateCaption();
    };
    m->OnSetFirmOnline = [this](TKoviChatManager*, TKoviChatFirm* firm) {
        if (firm)
            fFirms->FirmsModel()->SetFirmOnline(firm->Index(), firm->Online());
    };
    m->OnIncomingCall = [this](TKoviChatManager*, TKoviChatTalk* talk) { OnIncomingCall(talk); };
    m->OnOutgoingCall = [this](TKoviChatManager*, TKoviChatTalk* talk) { OnOutgoingCall(talk); };
    m->OnAcceptCall = [this](TKoviChatManager*, TKoviChatTalk* talk) { OnAcceptCall(talk); };
    m->OnRejectCall = [this](TKoviChatManager*, TKoviChatTalk* talk) {
        if (fAlerts)
            fAlerts->Alert(atCallIsRejected, talk);
    };
    // Only incoming calls alert on cancel. A cancelled outgoing call stays silent.
    m->OnCancelCall = [this](TKoviChatManager*, TKoviChatTalk* talk) {
        if (fAlerts && talk && talk->CallDirection() == dIncoming)
            fAlerts->Alert(atCallIsCancelled, talk);
    };
    m->OnCallEnd = [this](TKoviChatManager*, TKoviChatTalk* talk) { OnCallEnd(talk); };
    m->OnTalkChanged = [this](TKoviChatManager*, TKoviChatTalk* talk, TTalkNotification n) { OnTalkChanged(talk, n); };
    m->OnNewTalkItem = [this](TKoviChatManager*, TKoviChatTalk* talk) { OnNewTalkItem(talk); };
    m->OnUpdateBlotterItem = [this](TKoviChatManager*, TKoviChatTalk* talk) { RefreshBlotterRow(talk); };
    m->OnTradeChanged = [this](TKoviChatManager*, TKoviChatTrade* trade) { OnTradeChanged(trade); };
}

// Handles three cases. Disconnect makes servers non-configurable, disables row actions and tells
// the host. Connect marks the session opened and empties the object views. Any other state only
// refreshes the caption and server labels.
void TMainFormEvents::OnConStateChanged()
{
    if (fManager->IsDisconnected()) {
        SettingsInstance().GlobalOptions().SetChatServerConfigurable(false);
        // Rows of calls and talks fall back to the move-to-blotter button.
        TTalksModel* talks = fTalks->TalksModel();
        for (int row = 0; row < talks->rowCount(); ++row) {
            const TTalkRow* value = talks->Row(row);
            if (value->State == tsCall || value->State == tsTalk) {
                // The row is copied first because value points into the model that ReplaceRow
                // rewrites.
                TTalkRow replaced = *value;
                replaced.Buttons = tbMoveToBlotter;
                talks->ReplaceRow(row, replaced);
            }
        }
        if (fAlerts)
            fAlerts->Alert(atDisconnect, nullptr);
        fHost->UpdateCaption();
        fHost->UpdateServerLabels();
        fHost->SessionDisconnected();
        return;
    }
    if (fManager->IsConnected()) {
        fSessionOpened = true;
        // The manager frees the old session's talks and trades right after this event.
        ClearObjectViews();
        if (fAlerts)
            fAlerts->Alert(atConnect, nullptr);
    }
    fHost->UpdateCaption();
    fHost->UpdateServerLabels();
}

// Pending flush batches and a talk-list load batch are closed before the clear, so no batch from
// the old session stays open over the emptied models.
void TMainFormEvents::ClearObjectViews()
{
    FlushBatches();
    if (fBlotterLoading) {
        fBlotterLoading = false;
        fBlotter->BlotterModel()->EndBatch();
        fBlotter->Proxy()->ResumeSorting();
    }
    fTalks->TalksModel()->Clear();
    fBlotter->BlotterModel()->Clear();
    fTrades->TradesModel()->Clear();
}

void TMainFormEvents::FlushBatches()
{
    if (fBlotterFlush.isActive()) {
        fBlotterFlush.stop();
        fBlotter->BlotterModel()->EndBatch();
    }
    if (fTradesFlush.isActive()) {
        fTradesFlush.stop();
        fTrades->TradesModel()->EndBatch();
    }
}

// Asks the manager which talk it holds for aTalk, and gives null when there is no manager.
TKoviChatTalk* TMainFormEvents::ResolveTalk(const TKoviChatTalk* aTalk) const
{
    return fManager ? fManager->HeldTalk(aTalk) : nullptr;
}

void TMainFormEvents::RelabelIncomingCalls()
{
    ::RelabelIncomingCalls(*fTalks->TalksModel());
}

// fOutgoingCallText is the label last given to outgoing calls. Rows still showing that exact text
// get the new language's label, while rows whose last phrase has since changed keep it. Before any
// outgoing call the remembered text is empty, so nothing is rewritten.
void TMainFormEvents::Relocalize()
{
    RelabelIncomingCalls();
    const QString outgoing = GetConst(QStringLiteral("OutgoingCall"));
    if (fOutgoingCallText.isEmpty() || outgoing == fOutgoingCallText)
        return;
    TTalksModel* model = fTalks->TalksModel();
    for (int i = 0; i < model->rowCount(); ++i) {
        const TTalkRow* row = model->Row(i);
        if (row->Direction == dOutgoing && row->LastPhrase == fOutgoingCallText)
            model->SetLastPhrase(i, outgoing);
    }
    fOutgoingCallText = outgoing;
}

void TMainFormEvents::RefreshTalkRow(TKoviChatTalk* aTalk)
{
    TTalksModel* model = fTalks->TalksModel();
    const int row = model->RowOf(aTalk);
    if (row < 0)
        return;
    // The row is rebuilt from the talk, and the connection state decides its buttons.
    TTalkRow value = TTalkRow::From(*aTalk, fManager->IsConnected());
    // A ringing call keeps its letter.
    if (value.IsRingingHere())
        value.LastPhrase = model->Row(row)->LastPhrase;
    model->SetRow(row, value);
    // The phrase box takes the focus when the current talk is in progress and has the text word.
    if (aTalk == fHost->CurrentTalk() && aTalk->State() == tsTalk && aTalk->HasTextWord())
        fHost->FocusPhrase();
}

// Unlike RefreshTalkRow, the whole row is replaced, so the focus is noted before and put back on
// the same row after.
void TMainFormEvents::ReplaceTalkRow(TKoviChatTalk* aTalk)
{
    TTalksModel* model = fTalks->TalksModel();
    const int row = model->RowOf(aTalk);
    if (row < 0)
        return;
    const bool focused = fTalks->FocusedSourceRow() == row;
    model->ReplaceRow(row, TTalkRow::From(*aTalk, fManager->IsConnected()));
    if (focused)
        fTalks->FocusSourceRow(row);
}

void TMainFormEvents::RefreshBlotterRow(const TKoviChatTalk* aTalk)
{
    // Talks with a negative ID have no blotter row and are skipped.
    if (!aTalk || aTalk->TalkID() < 0)
        return;
    TBlotterModel* model = fBlotter->BlotterModel();
    // A talk list being loaded holds a batch of its own until the manager announces its end.
    if (!fBlotterFlush.isActive()) {
        fBlotterUpdateStartTime = Tick();
        model->BeginBatch();
        fBlotterFlush.start();
    }
    model->RefreshTalk(aTalk);
    // Example: a body at 0 ms opens the batch. If the next arrives at 520 ms before the timer has
    // run, 520 > 500 closes it there, and an empty body queue closes it at once.
    if (quint32(Tick() - fBlotterUpdateStartTime) > kBatchMs || fManager->IsQueredTalksBodyListEmpty()) {
        fBlotterFlush.stop();
        model->EndBatch();
    }
}

void TMainFormEvents::RefreshTradeRow(const TKoviChatTrade* aTrade)
{
    // Trades with a negative number or without a ticket are left out of the trades view.
    if (!aTrade || aTrade->TradeNo() < 0 || !aTrade->HasTicket())
        return;
    TTradesModel* model = fTrades->TradesModel();
    if (!fTradesFlush.isActive()) {
        fTradesUpdateStartTime = Tick();
        model->BeginBatch();
        fTradesFlush.start();
    }
    model->RefreshTrade(aTrade);
    if (quint32(Tick() - fTradesUpdateStartTime) > kBatchMs || fManager->IsQueredTradesBodyListEmpty()) {
        fTradesFlush.stop();
        model->EndBatch();
    }
}

void TMainFormEvents::OnIncomingCall(TKoviChatTalk* aTalk)
{
    if (!aTalk)
        return;
    const bool hadFocus = fTalks->FocusedSourceRow() >= 0;
    // New calls go on top, and relabelling gives every ringing call its letter again.
    fTalks->TalksModel()->InsertTop(TTalkRow::From(*aTalk, fManager->IsConnected()));
    RelabelIncomingCalls();
    // The focused row moved down with the insertion; with none, the new call takes the focus.
    if (!hadFocus)
        fTalks->FocusSourceRow(0);
    RefreshBlotterRow(aTalk);
    if (fAlerts)
        fAlerts->Alert(atIncomingCall, aTalk);
}

void TMainFormEvents::OnOutgoingCall(TKoviChatTalk* aTalk)
{
    if (!aTalk)
        return;
    TTalkRow row = TTalkRow::From(*aTalk, fManager->IsConnected());
    // The label is remembered so Relocalize can find rows that still show it.
    fOutgoingCallText = GetConst(QStringLiteral("OutgoingCall"));
    row.LastPhrase = fOutgoingCallText;
    fTalks->TalksModel()->InsertTop(row);
    // An outgoing call always takes the focus, unlike an incoming one.
    fTalks->FocusSourceRow(0);
    RefreshBlotterRow(aTalk);
}

void TMainFormEvents::OnAcceptCall(TKoviChatTalk* aTalk)
{
    if (!aTalk)
        return;
    ReplaceTalkRow(aTalk);
    // The accepted talk becomes the focused row, so it can become the current talk.
    fTalks->FocusSourceRow(fTalks->TalksModel()->RowOf(aTalk));
    RelabelIncomingCalls();
    RefreshBlotterRow(aTalk);
    if (aTalk == fHost->CurrentTalk())
        fHost->RenderCurrentTalk();
    if (fAlerts)
        fAlerts->Alert(atCallIsAccepted, aTalk);
}

void TMainFormEvents::OnCallEnd(TKoviChatTalk* aTalk)
{
    if (!aTalk)
        return;
    // An outgoing call that ends while still in the call state was never accepted, so the dealer
    // is told it was refused, with the counterparty's name put into the text.
    if (aTalk->CallDirection() == dOutgoing && aTalk->State() == tsCall)
        fHost->PostInfo(FillPlace(GetConst(QStringLiteral("CallRefused")), aTalk->GetDisplayName()));
    ReplaceTalkRow(aTalk);
    RelabelIncomingCalls();
    RefreshBlotterRow(aTalk);
    const TConfirmationStatus both{ctWeAgreed, ctTheyAgreed};
    // A finished talk both sides confirmed is captured at once while connected. Otherwise the
    // current talk gets a queued offer of its ticket.
    if (aTalk->State() == tsIsFinished && fManager->IsConnected() && aTalk->ConfirmationStatus() == both)
        AutoCapture(aTalk);
    else if (aTalk == fHost->CurrentTalk())
        fHost->PostProposeTrade();
}

void TMainFormEvents::AutoCapture(TKoviChatTalk* aTalk)
{
    // Without a counterparty firm the firm ID stays empty.
    TKoviChatCounterparty counterparty;
    counterparty.FirmID = aTalk->CpFirm() ? aTalk->CpFirm()->FirmID() : QString();
    counterparty.UserID = aTalk->CpUserID();
    const QString name = aTalk->GetDisplayName();
    // The QPointer lets the reply callback do nothing if this object is gone by the time the
    // answer arrives. A reply without an error does nothing at all.
    QPointer<TMainFormEvents> self(this);
    // A refused capture would otherwise go unseen: the dealer believes the deal is booked.
    fManager->SendTrade(aTalk->Ticket(), 0, QDateTime(aTalk->TalkStart().date(), QTime()), counterparty, trExtracted,
                        aTalk->TalkID(), [self, name](const TKoviChatFrame*, const EKoviChatManagerError* error) {
                            if (!error || !self)
                                return;
                            LogException(*error, false);
                            const QString text = name + QStringLiteral(": ") + error->Message();
                            // Each refusal is kept in fCaptureErrors as well as shown.
                            self->fCaptureErrors << text;
                            self->fHost->PostError(text);
                        });
}

void TMainFormEvents::ClearNewEvent(TKoviChatTalk* aTalk)
{
    // The new-event mark is cleared only while the window is active, so an unseen change stays
    // marked.
    if (!fHost->IsActiveForm() || !aTalk->NewEventFlag())
        return;
    aTalk->SetNewEventFlag(false);
    fTalks->TalksModel()->SetNewEvent(fTalks->TalksModel()->RowOf(aTalk), false);
}

void TMainFormEvents::OnTalkChanged(TKoviChatTalk* aTalk, TTalkNotification aNotification)
{
    if (!aTalk)
        return;
    TTalksModel* talks = fTalks->TalksModel();
    // The row refresh runs inside a batch of its own on the talks model.
    talks->BeginBatch();
    RefreshTalkRow(aTalk);
    talks->EndBatch();
    RefreshBlotterRow(aTalk);
    // For the current talk only, a ticket change reloads the ticket and a refinement renders the
    // transcript again. Either way the ticket frame's enabled state is refreshed and the new-event
    // mark cleared.
    if (aTalk == fHost->CurrentTalk()) {
        if (aNotification == tnTicketChanged)
            fHost->ReloadTicket();
        else if (aNotification == tnTalkRefine)
            fHost->RenderCurrentTalk();
        fHost->UpdateTicketFrameEnabled();
        ClearNewEvent(aTalk);
    }
    bool raise = false;
    const TAlertType alert = AlertOf(aNotification, raise);
    if (raise && fAlerts)
        fAlerts->Alert(alert, aTalk);
}

void TMainFormEvents::OnNewTalkItem(TKoviChatTalk* aTalk)
{
    if (!aTalk || aTalk->GetTalkItemsCount() == 0)
        return;
    TTalkItemType type = titNone;
    QDateTime time;
    // Only the newest item is read, since each call announces one new item.
    const QString text = aTalk->GetTalkItem(aTalk->GetTalkItemsCount() - 1, type, time);
    if (aTalk == fHost->CurrentTalk()) {
        if (type != titNone) {
            const TVisualOptions& visual = SettingsInstance().VisualOptions();
            // HardWord talks use the Reuters style settings, and all others the Bloomberg ones.
            const TTalkSettings& style = aTalk->HardWord() ? visual.Reuters() : visual.Bloomberg();
            if (!style.ShowTickets() && IsTicketItem(type))
                return;
            fHost->AppendTalkItem(text, type, time);
        }
        ClearNewEvent(aTalk);
        // The phrase box is emptied only if it still holds the talk's undelivered text.
        fHost->ClearPhraseIfEqual(aTalk->NotDeliveredText());
    }
    // Bells ring for in and out bell items of any talk, not just the current one.
    if (fAlerts && (type == titInBell || type == titOutBell))
        fAlerts->Bell(type == titInBell);
}

void TMainFormEvents::OnTradeChanged(TKoviChatTrade* aTrade)
{
    RefreshTradeRow(aTrade);
    // A trade of the current talk may change what its ticket offer should be, so the offer is
    // queued again.
    if (aTrade && aTrade->Talk() && aTrade->Talk() == fHost->CurrentTalk())
        fHost->PostProposeTrade();
}
