/*
 * Holds one conversation with a counterparty. It keeps the history items and derives the
 * confirmation status from the phrases added to that history. Commands go out through the manager,
 * and those that need acknowledgement wait in a queue. It records pending sends so that timeouts
 * can be checked, and flips buy and sell for incoming calls. It keeps the list of trades captured
 * from this talk. Changes that matter to others are passed back to the manager through
 * DoTalkChanged, FinishedTalkRenumbered and DoUpdateBlotterItem.
 */
#include "core/talk.h"

#include "core/firm.h"
#include "core/manager.h"
#include "core/trade.h"
#include "protocol/data_bodies_talks.h"
#include "ticket/ticket.h"

#include <QLocale>

#include <algorithm>

namespace {

// Each talk built with aIncSeq increments this counter and takes the new value as its IntNum.
int32_t gTalkCounter = 0; // main thread only

bool IsAcknowledgedCommand(char c)
{
    // 0 is what TakeConfirmedCommand returns for an empty queue, so it is never treated as a
    // command.
    return c != 0 && QByteArrayView("bcfimtuw").contains(c);
}

// These three flags are withdrawn together whenever pre-confirmation is lost.
const TConfirmationStatus kPreConfirmFlags = {ctWePreConfirm, ctTheyPreConfirm, ctCanDecline};

} // namespace

bool IsOwnItemType(TTalkItemType aItemType)
{
    if (aItemType == titNone)
        return true;
    // titNone counts as own. Otherwise only even values from titOutUnknown to titOutBell count, so
    // this depends on the enum's order.
    return aItemType >= titOutUnknown && aItemType <= titOutBell && aItemType % 2 == 0;
}

int32_t TalkCounter()
{
    return gTalkCounter;
}

TKoviChatTalk::TKoviChatTalk(TKoviChatManager* aChatManager, bool aIncSeq) : fChatManager(aChatManager)
{
    // Without aIncSeq the IntNum, this firm and this user stay at their defaults.
    if (aIncSeq) {
        fIntNum = ++gTalkCounter;
        fThisFirm = fChatManager->FindOrAddFirm(fChatManager->ThisFirmID(), QString(), QString());
        fThisUserID = fChatManager->ThisUserID();
    }
    fTalkStart = fChatManager->Now();
    fTicket = std::make_unique<TKoviChatTicket>(aIncSeq);
    // A null trade makes this rebuild the captured-trade list from the manager's trades.
    UpdateCapturedTrade(nullptr, true);
}

TKoviChatTalk::~TKoviChatTalk() = default;

QString TKoviChatTalk::GetTalkItem(int AIndex, TTalkItemType& aItemType, QDateTime& aTimeStamp) const
{
    // Out of range returns empty text, titNone and an invalid time. titNone counts as own for
    // IsOwnItemType.
    if (AIndex < 0 || AIndex >= GetTalkItemsCount()) {
        aItemType = titNone;
        aTimeStamp = QDateTime();
        return QString();
    }
    const TTalkItem& item = fTalkItemsList[size_t(AIndex)];
    aItemType = item.fInf.fTalkItemType;
    aTimeStamp = item.fInf.fTimeStamp;
    return item.fText;
}

QString TKoviChatTalk::GetSellBuyVal(TDealType aDealType, TSellBuy aSellBuy, bool aForTransport) const
{
    return aForTransport ? SellBuyTransportCode(aDealType, aSellBuy) : TKoviChatTicket::GetSellBuyVal(aDealType, aSellBuy);
}

// On the wire the side is always the calling dealer's.
QString TKoviChatTalk::SellBuyTransportCode(TDealType, TSellBuy aSellBuy) const
{
    // Example: in an incoming talk, our sell is sent as buy. Sides other than sell and buy pass
    // through unchanged.
    if (fCallDirection == dIncoming)
        aSellBuy = aSellBuy == sbSell ? sbBuy : aSellBuy == sbBuy ? sbSell : aSellBuy;
    return SellBuyCode(aSellBuy).toString();
}

TSellBuy TKoviChatTalk::SellBuyFromTransport(const QString& aCode) const
{
    const TSellBuy side = SellBuyFromCode(aCode);
    if (fCallDirection != dIncoming)
        return side;
    // The inverse of SellBuyTransportCode, so a side sent and read back comes out unchanged.
    return side == sbSell ? sbBuy : side == sbBuy ? sbSell : side;
}

bool TKoviChatTalk::IsMyTalk() const
{
    return fThisUserID == fChatManager->ThisUserID();
}

bool TKoviChatTalk::IsFxLike() const
{
    return fTicket->DealType() == dtFX || fTicket->DealType() == dtFXSwap;
}

bool TKoviChatTalk::IsThisFirmMakler() const
{
    return fThisFirm && fThisFirm->IsCurrencyMakler();
}

bool TKoviChatTalk::IsCpFirmMakler() const
{
    return fCpFirm && fCpFirm->IsCurrencyMakler();
}

bool TKoviChatTalk::QuroExecution() const
{
    // True only for an FX-like deal that both sides have agreed, with a currency broker as
    // counterparty.
    return IsFxLike() && fConfirmationStatus.Contains(ctWeAgreed) && fConfirmationStatus.Contains(ctTheyAgreed) &&
           IsCpFirmMakler();
}

bool TKoviChatTalk::HasWord() const
{
    // There is no word while the call rings or after it was rejected or cancelled.
    if (fState == tsCall || fState == tsIsRejected || fState == tsIsCancelled || !fHasWord)
        return false;
    return IsMyTalk();
}

bool TKoviChatTalk::HasTextWord() const
{
    if (fState == tsCall || fState == tsIsRejected || fState == tsIsCancelled)
        return false;
    // Without the word, text may still be typed unless HardWord forbids it.
    if (!fHasWord && HardWord())
        return false;
    return IsMyTalk();
}

void TKoviChatTalk::SetThisParty(TKoviChatFirm* aFirm, const QString& aUserID, const QString& aUserName,
                                 const QString& aEMail)
{
    fThisFirm = aFirm;
    fThisUserID = aUserID;
    fThisUserName = aUserName;
    fThisUserEMail = aEMail;
}

void TKoviChatTalk::SetCpParty(const QString& aUserID, const QString& aUserName, const QString& aEMail)
{
    fCpUserID = aUserID;
    fCpUserName = aUserName;
    fCpUserEMail = aEMail;
}

char TKoviChatTalk::TakeConfirmedCommand()
{
    // The queue is first in, first out. An empty queue returns 0.
    if (fCommandToConfirm.empty())
        return 0;
    const char c = fCommandToConfirm.front();
    fCommandToConfirm.pop_front();
    return c;
}

// ---- ITicketHolder

void TKoviChatTalk::SetTicketIsChanging(bool Value)
{
    // Tells the counterparty that the ticket is being edited, so it may not take the word back.
    if (Value && Value != fTicketIsChanging && fState == tsTalk && fChatManager->IsConnected())
        WriteCommand('v', QString());
    // 'v' is sent only on the change to true, while talking and connected. It is not an
    // acknowledged command, so it never blocks the queue.
    fTicketIsChanging = Value;
}

bool TKoviChatTalk::IsTicketReadOnly()
{
    // Editable only in tsInit, or in tsTalk until we have agreed.
    if (fState != tsInit && fState != tsTalk)
        return true;
    return fState == tsTalk && fConfirmationStatus.Contains(ctWeAgreed);
}

TConfirmationStatus TKoviChatTalk::GetConfirmationStatus()
{
    // Pre-confirmation is reported only once both sides have it. Example: {ctWePreConfirm,
    // ctCanDecline} is reported as {ctCanDecline}.
    if (fConfirmationStatus.Contains(ctWePreConfirm) && fConfirmationStatus.Contains(ctTheyPreConfirm))
        return fConfirmationStatus;
    return fConfirmationStatus - TConfirmationStatus{ctWePreConfirm, ctTheyPreConfirm};
}

bool TKoviChatTalk::CanEditDetails()
{
    if (!HasWord())
        return false;
    const TConfirmationStatus status = GetConfirmationStatus();
    // For FX with a broker counterparty, any reported status blocks editing. Otherwise one-sided
    // pre-confirmation is hidden by GetConfirmationStatus and does not block.
    if (IsFxLike() && IsCpFirmMakler())
        return status.IsEmpty();
    return !status.Contains(ctWeAgreed) && !status.Contains(ctWePreConfirm);
}

bool TKoviChatTalk::IsDetails1Required()
{
    return IsFxLike() && IsThisFirmMakler();
}

// ---- history

void TKoviChatTalk::AddTalkItem(const QString& aText, TTalkItemType aItemType, const QDateTime& aTimeStamp)
{
    fTalkItemsList.push_back({aText, {aItemType, aTimeStamp}});

    // Only incoming phrases become the last phrase, with control characters turned into spaces.
    if (aItemType == titInText || aItemType == titInGiveWord) {
        fLastPhrase = aText;
        for (QChar& ch : fLastPhrase)
            if (ch.unicode() < 32)
                ch = u' ';
    }

    // Kept so that changes in status can be reported below.
    const TConfirmationStatus old = fConfirmationStatus;
    const bool out = aItemType == titOutText || aItemType == titOutGiveWord;

    // The broker's "ALL AGREED" pre-confirms both sides; any other phrase withdraws that.
    if (aItemType == titInText || aItemType == titOutText || aItemType == titInGiveWord ||
        aItemType == titOutGiveWord) {
        bool agreed = false;
        // The phrase is looked for only when either firm is a broker on an FX-like deal. Case is
        // ignored through the locale's upper case.
        if ((IsThisFirmMakler() || IsCpFirmMakler()) && IsFxLike())
            agreed = QLocale().toUpper(aText).contains(QLatin1String("ALL AGREED"));
        if (!agreed) {
            // An empty phrase on an FX-like deal leaves pre-confirmation in place. Any other
            // phrase clears it.
            if (!(aText.isEmpty() && IsFxLike()))
                fConfirmationStatus = fConfirmationStatus - kPreConfirmFlags;
        } else if (out) {
            // Our phrase pre-confirms us only if we are the broker or they have already
            // pre-confirmed.
            if (IsThisFirmMakler() || fConfirmationStatus.Contains(ctTheyPreConfirm)) {
                fConfirmationStatus.Exclude(ctCanDecline);
                fConfirmationStatus.Include(ctWePreConfirm);
            }
        } else if (IsCpFirmMakler() || fConfirmationStatus.Contains(ctWePreConfirm)) {
            // Their phrase pre-confirms them only if they are the broker or we have already
            // pre-confirmed.
            fConfirmationStatus.Include(ctTheyPreConfirm);
            fConfirmationStatus.Include(ctCanDecline);
        }
    }

    // A ticket change or an unconfirmation always withdraws pre-confirmation.
    if (aItemType == titInTicket || aItemType == titOutTicket || aItemType == titInUnConfirmation ||
        aItemType == titOutUnConfirmation)
        fConfirmationStatus = fConfirmationStatus - kPreConfirmFlags;

    // out covers only outgoing text and give-word. Any other item, an outgoing ticket included,
    // can trigger these notices while talking.
    if (!out && fState == tsTalk) {
        const bool theyNow = fConfirmationStatus.Contains(ctTheyPreConfirm);
        // Gaining their pre-confirmation reports tnTheyPreConfirm. Losing either side's
        // pre-confirmation reports tnTheyUnPreConfirm.
        if (theyNow && !old.Contains(ctTheyPreConfirm))
            fChatManager->DoTalkChanged(this, tnTheyPreConfirm);
        else if ((old.Contains(ctTheyPreConfirm) && !theyNow) ||
                 (old.Contains(ctWePreConfirm) && !fConfirmationStatus.Contains(ctWePreConfirm)))
            fChatManager->DoTalkChanged(this, tnTheyUnPreConfirm);
    }
}

// ---- commands and acknowledgements

bool TKoviChatTalk::WriteCommand(char TalkCmd, const QString& aText)
{
    const bool acknowledged = IsAcknowledgedCommand(TalkCmd);
    // Only one acknowledged command may await confirmation, except that 'f' may join the queue.
    if (acknowledged && TalkCmd != 'f' && !fCommandToConfirm.empty())
        throw EKoviChatManagerError(
            QStringLiteral("Can't send new command \"%1\", waiting for previous \"%2\" command confirmation")
                .arg(QChar::fromLatin1(TalkCmd), QChar::fromLatin1(fCommandToConfirm.front())));
    const bool result = fChatManager->WriteTalkMessage(TalkCmd, aText, fCallID, fIntNum);
    // Queued after the write, so TakeConfirmedCommand pops commands in the order they were sent.
    if (acknowledged)
        fCommandToConfirm.push_back(TalkCmd);
    return result;
}

void TKoviChatTalk::SetTalkID(int32_t aTalkID)
{
    if (aTalkID == fServerTalkID)
        return;
    fServerTalkID = aTalkID;
    // Only a talk in the finished list tells the manager, whose finished-talk index is keyed by
    // this ID.
    if (fInFinishedList && fChatManager)
        fChatManager->FinishedTalkRenumbered();
}

void TKoviChatTalk::AddSendInfo(TTalkItemType aItemType)
{
    fSendInfListCreated = true;
    fSendInfList.push_back({aItemType, fChatManager->Now()});
}

void TKoviChatTalk::RemoveSendInfo(TTalkItemType aItemType)
{
    // Removes only the first matching entry, so two pending sends of one type need two removals.
    auto it = std::find_if(fSendInfList.begin(), fSendInfList.end(),
                           [aItemType](const RSendInfo& i) { return i.fTalkItemType == aItemType; });
    if (it != fSendInfList.end())
        fSendInfList.erase(it);
}

bool TKoviChatTalk::HasSendTimedOut() const
{
    const QDateTime now = fChatManager->Now();
    // One entry older than kSendTimeoutMs is enough.
    return std::any_of(fSendInfList.begin(), fSendInfList.end(),
                       [&now](const RSendInfo& i) { return i.fTimeStamp.msecsTo(now) >= kSendTimeoutMs; });
}

// ---- captured trades

void TKoviChatTalk::UpdateCapturedTrade(TKoviChatTrade* aTrade, bool aAdd)
{
    if (aTrade) {
        auto it = std::find(fCapturedTrades.begin(), fCapturedTrades.end(), aTrade);
        // Adding never duplicates an entry. The blotter is told even when nothing changed.
        if (aAdd && it == fCapturedTrades.end())
            fCapturedTrades.push_back(aTrade);
        else if (!aAdd && it != fCapturedTrades.end())
            fCapturedTrades.erase(it);
        fChatManager->DoUpdateBlotterItem(this);
        return;
    }
    fCapturedTrades.clear();
    // A talk the server has not numbered yet has no trades; trades from no talk carry 0 or less.
    if (fServerTalkID <= 0)
        return;
    for (const auto& trade : fChatManager->Trades())
        if (trade->TalkID() == fServerTalkID)
            fCapturedTrades.push_back(trade.get());
}

void TKoviChatTalk::FillParties(const TCMTalkTable& aRecord)
{
    // fCallDirection must be set first. In an incoming talk the counterparty is party 1 and we are
    // party 2, and the other way round otherwise.
    const bool incoming = fCallDirection == dIncoming;
    const TCMUserBlock& cpUser = incoming ? aRecord.User1 : aRecord.User2;
    const TFirmTable& cpFirm = incoming ? aRecord.Firm1 : aRecord.Firm2;
    const TCMUserBlock& thisUser = incoming ? aRecord.User2 : aRecord.User1;
    const TFirmTable& thisFirm = incoming ? aRecord.Firm2 : aRecord.Firm1;
    SetCpParty(cpUser.UserID, cpUser.UserName, cpUser.EMail);
    fCpFirm = fChatManager->FindOrAddFirm(cpFirm.FirmID, cpFirm.ShortName, cpFirm.FirmName);
    SetThisParty(fChatManager->FindOrAddFirm(thisFirm.FirmID, thisFirm.ShortName, thisFirm.FirmName),
                 thisUser.UserID, thisUser.UserName, thisUser.EMail);
}
