/*
 * Builds and tears down the manager and answers its simple lookups. The constructor routes the
 * client's state and frame callbacks into HandleStateChanged and HandleFrame. The destructor
 * unhooks and deletes the client before it frees trades and talks. Firms come from the firm list
 * once it has entries, else from the pending firms. Trades sit in a vector sorted by number, so
 * one lower_bound serves both lookup and ordered insert.
 */
#include "core/manager.h"
#include "core/manager_list_job.h"

#include "core/timer_thread.h"
#include "diag/debug_console.h"
#include "protocol/client.h"

#include <QCoreApplication>

#include <algorithm>

// fRef is the process id cut to 32 bits; debug mode comes from the "debug" command-line switch.
TKoviChatManager::TKoviChatManager(QObject* parent)
    : QObject(parent), fRef(uint32_t(QCoreApplication::applicationPid())),
      fChatClient(new TKoviChatClient(this)), fDebugMode(HasCommandLineSwitch(QStringLiteral("debug")))
{
    // Both lambdas capture this, which is why the destructor clears them before the client goes.
    fChatClient->OnStateChanged = [this](TKoviChatClient* sender, TChatMarketState state,
                                         const EKoviChatTransportError* reason) {
        HandleStateChanged(sender, state, reason);
    };
    fChatClient->OnDataReceived = [this](TKoviChatClient* sender, const TKoviChatFrame& frame) {
        HandleFrame(sender, frame);
    };
}

// Talks and trades go before the client (a Qt child, freed by the base); the firms they point at
// go after them, in the reverse order of the members.
TKoviChatManager::~TKoviChatManager()
{
    // Timers and the body-query thread are stopped first, while every member they could use still
    // exists.
    StopTimers();
    fQueryBodyThread.reset();
    // A client still connected must not call back into a half-destroyed manager. It goes first,
    // while the manager is whole: ending its connection runs the event loop, where work queued to
    // the manager (a timer's tick, a reply's callback) may still arrive.
    fChatClient->OnStateChanged = nullptr;
    fChatClient->OnDataReceived = nullptr;
    delete fChatClient;
    fChatClient = nullptr;
    fTradesList.clear();
    ClearFinishedTalks();
    fActiveTalksList.clear();
}

TChatMarketState TKoviChatManager::State() const
{
    return fChatClient ? fChatClient->State() : msDisconnected; // none while the manager is freed
}

bool TKoviChatManager::TestSystem() const
{
    // Asked of the client directly, whatever the connection state.
    return fChatClient->TestSystem();
}

QString TKoviChatManager::ThisUserID() const
{
    // Each This* getter asks the client only while State() is msConnected; otherwise it returns an
    // empty QString.
    return IsConnected() ? fChatClient->UserID() : QString();
}

QString TKoviChatManager::ThisUserName() const
{
    return IsConnected() ? fChatClient->UserName() : QString();
}

QString TKoviChatManager::ThisUserEmail() const
{
    return IsConnected() ? fChatClient->UserEmail() : QString();
}

QString TKoviChatManager::ThisFirmID() const
{
    return IsConnected() ? fChatClient->FirmID() : QString();
}

QString TKoviChatManager::ThisFirmName() const
{
    return IsConnected() ? fChatClient->FirmName() : QString();
}

QString TKoviChatManager::ThisFirmCode() const
{
    return IsConnected() ? fChatClient->FirmCode() : QString();
}

TKoviChatFirm* TKoviChatManager::FindOrAddFirm(const QString& aFirmID, const QString& aShortName,
                                               const QString& aFirmName)
{
    if (TKoviChatFirm* firm = fFirmsList.Find(aFirmID))
        return firm;
    // Once the firm list has any entry it is the only source: an id missing from it gets null and
    // nothing is added.
    if (fFirmsList.Count() > 0)
        return nullptr;
    if (TKoviChatFirm* firm = fPendingFirms.Find(aFirmID))
        return firm;
    // Pending firms are numbered in arrival order; with two pending already, the third gets index
    // 2.
    const int index = fPendingFirms.Count();
    auto firm = std::make_unique<TKoviChatFirm>(this, index, aFirmID, aShortName, aFirmName);
    TKoviChatFirm* raw = firm.get();
    // The list takes ownership under both id and index; the returned raw pointer stays owned by
    // it.
    fPendingFirms.Put(aFirmID, index, std::move(firm));
    return raw;
}

TKoviChatFirm* TKoviChatManager::FindFirm(const QString& aFirmID) const
{
    if (TKoviChatFirm* firm = fFirmsList.Find(aFirmID))
        return firm;
    // The same two-stage lookup as FindOrAddFirm, with no adding.
    return fFirmsList.Count() == 0 ? fPendingFirms.Find(aFirmID) : nullptr;
}

namespace {

auto TradePosition(const TKoviChatManager::TTradeList& trades, int32_t aTradeNo)
{
    // Requires fTradesList sorted by TradeNo. Returns the first trade whose number is not below
    // aTradeNo; with 3, 7, 9 and aTradeNo 8 it points at 9.
    return std::lower_bound(trades.begin(), trades.end(), aTradeNo,
                            [](const std::unique_ptr<TKoviChatTrade>& t, int32_t no) { return t->TradeNo() < no; });
}

} // namespace

TKoviChatTrade* TKoviChatManager::FindTrade(int32_t aTradeNo) const
{
    const auto it = TradePosition(fTradesList, aTradeNo);
    // The iterator may be only an insertion point, so the number is compared before the trade
    // counts as found.
    return it != fTradesList.end() && (*it)->TradeNo() == aTradeNo ? it->get() : nullptr;
}

TKoviChatTrade* TKoviChatManager::FindOrAddTrade(int32_t aTradeNo)
{
    const auto it = TradePosition(fTradesList, aTradeNo);
    if (it != fTradesList.end() && (*it)->TradeNo() == aTradeNo)
        return it->get();
    auto trade = std::make_unique<TKoviChatTrade>();
    trade->SetTradeNo(aTradeNo);
    // Inserting at the lower_bound position keeps the order; 8 goes between 7 and 9. The new trade
    // has only its number set.
    return fTradesList.insert(it, std::move(trade))->get();
}

bool TKoviChatManager::WriteTalkMessage(char talkCmd, const QString& data, int32_t address, int32_t userRef)
{
    // A writer set through SetTalkMessageWriter replaces the client entirely; the client writes
    // only when none is set.
    if (fTalkMessageWriter)
        return fTalkMessageWriter(talkCmd, data, address, userRef);
    return fChatClient->WriteMessage(talkCmd, data, address, userRef, -1);
}

void TKoviChatManager::DoTalkChanged(TKoviChatTalk* aTalk, TTalkNotification aNotification)
{
    // Both raisers skip an event that has no handler.
    if (OnTalkChanged)
        OnTalkChanged(this, aTalk, aNotification);
}

void TKoviChatManager::DoUpdateBlotterItem(TKoviChatTalk* aTalk)
{
    if (OnUpdateBlotterItem)
        OnUpdateBlotterItem(this, aTalk);
}
