#pragma once
// One conversation between the local dealer and a dealer of another firm: identifiers, parties,
// state, the word, the confirmation flags, the history shown to the dealer, the negotiated ticket,
// the commands sent and not yet acknowledged, and the trades captured from it. The manager
// creates, owns and ends talks; the dispatch and the conversation protocol change them through
// the operations below, which hold the rules that live inside the talk itself.

#include "protocol/data.h"
#include "ticket/enum_set.h"
#include "ticket/ticket_codes.h"
#include "ticket/ticket_holder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TKoviChatManager;
class TKoviChatFirm;
class TKoviChatTicket;
class TKoviChatTrade;
struct TCMTalkTable;

enum TTalkState : uint8_t {
    tsInit = 0,      // created, no call placed yet
    tsCall,          // ringing, either way
    tsTalk,          // answered; the conversation runs
    tsIsInterrupted, // the local side cancelled or refused the ringing call; the server's reply is awaited
    tsIsFinished,    // ended after it was answered
    tsIsRejected,    // incoming and never answered here, or refused according to the server
    tsIsCancelled,   // outgoing and never answered
};

// The kind of a history item; In items come from the counterparty, Out items from the local side.
enum TTalkItemType : uint8_t {
    titNone = 0,
    titInUnknown, titOutUnknown,
    titInText, titOutText,
    titInTicket, titOutTicket,
    titInGiveWord, titOutGiveWord,
    titInInterruptMark, titOutInterruptMark,
    titInConfirmation, titOutConfirmation,
    titInUnConfirmation, titOutUnConfirmation,
    titInFinMark, titOutFinMark,
    titInConfirmFinMark, titOutConfirmFinMark,
    titInBell, titOutBell,
    titInConnLost, titOutConnLost,
};

// Why OnTalkChanged was raised.
enum TTalkNotification : uint8_t {
    tnNone = 0, tnTalkRefine, tnIncomingMsg, tnReceiveWord, tnLostWord, tnStealWord, tnTicketChanged,
    tnTheyPreConfirm, tnTheyUnPreConfirm, tnTheyConfirm, tnTheyUnConfirm, tnTalkEnd,
};

// The kind of a dealer's send.
enum TChatTextType : uint8_t { sifNone = 0, sifTextMessage, sifGiveWord, sifConfirm, sifUnconfirm, sifBell };

// What a talk's transcript shows besides the phrases.
enum TTalkDisplayOption : uint8_t { tdoTimeStamps = 0, tdoTickets };
using TTalkDisplayOptions = TEnumSet<TTalkDisplayOption, uint8_t>;

// True for the local side's items (and titNone); a lost connection is never shown as our own line.
bool IsOwnItemType(TTalkItemType aItemType);

// The three-character mark that opens every transcript line of an item, and the label of an item
// without a text of its own; both empty for titNone, for phrases the label is empty.
QString TalkItemMark(TTalkItemType aItemType);
QString TalkItemLabel(TTalkItemType aItemType);
// Items whose text is a phrase of its own lines, as opposed to an event with a label.
bool TalkItemCarriesPhrase(TTalkItemType aItemType);

// The last local talk number handed out; the first talk numbered locally gets 1.
int32_t TalkCounter();

// One sent command whose acknowledgement is awaited: the item it will write, and when it left.
struct RSendInfo {
    TTalkItemType fTalkItemType;
    QDateTime fTimeStamp;
};

struct TTalkItemInf {
    TTalkItemType fTalkItemType;
    QDateTime fTimeStamp;
};

class TKoviChatTalk : public ITicketHolder {
public:
    // A talk the local dealer starts, or an incoming call that rings here (aIncSeq), gets the next
    // local number and the local party; one loaded from the server's list gets neither.
    TKoviChatTalk(TKoviChatManager* aChatManager, bool aIncSeq);
    ~TKoviChatTalk() override;
    TKoviChatTalk(const TKoviChatTalk&) = delete;
    TKoviChatTalk& operator=(const TKoviChatTalk&) = delete;

    // ---- history
    int GetTalkItemsCount() const { return int(fTalkItemsList.size()); }
    // Out of range: an empty text, titNone and a null time.
    QString GetTalkItem(int AIndex, TTalkItemType& aItemType, QDateTime& aTimeStamp) const;

    // The side's display text, or with aForTransport its wire code, which always names the
    // calling dealer's side.
    QString GetSellBuyVal(TDealType aDealType, TSellBuy aSellBuy, bool aForTransport) const;
    // A colleague's talk listed by the server is not the local dealer's.
    bool IsMyTalk() const;

    // ---- properties
    int32_t IntNum() const { return fIntNum; }
    int32_t CallID() const { return fCallID; }
    TDirection CallDirection() const { return fCallDirection; }
    TTalkState State() const { return fState; }
    int32_t TalkID() const { return fServerTalkID; }
    TChatCallFlags Flags() const { return fFlags; }
    bool QuroExecution() const;
    TKoviChatFirm* ThisFirm() const { return fThisFirm; }
    const QString& ThisUserID() const { return fThisUserID; }
    const QString& ThisUserName() const { return fThisUserName; }
    const QString& ThisUserEMail() const { return fThisUserEMail; }
    TKoviChatFirm* CpFirm() const { return fCpFirm; }
    void SetCpFirm(TKoviChatFirm* aFirm) { fCpFirm = aFirm; }
    const QString& CpUserID() const { return fCpUserID; }
    const QString& CpUserName() const { return fCpUserName; }
    const QString& CpUserEMail() const { return fCpUserEMail; }
    const QString& Subject() const { return fSubject; }
    void SetSubject(const QString& aSubject) { fSubject = aSubject; }
    bool HasWord() const;
    bool HasTextWord() const;
    bool HardWord() const { return fFlags & (1u << cfHardWord); }
    const QString& LastPhrase() const { return fLastPhrase; }
    const QDateTime& TalkStart() const { return fTalkStart; }
    const QDateTime& TalkEnd() const { return fTalkEnd; }
    const QString& NotSentText() const { return fNotSentText; }
    void SetNotSentText(const QString& aText) { fNotSentText = aText; }
    const QString& NotDeliveredText() const { return fNotDeliveredText; }
    const QString& NotDeliveredTicket() const { return fNotDeliveredTicket; }
    bool TicketIsChanging() const { return fTicketIsChanging; }
    TConfirmationStatus ConfirmationStatus() const { return fConfirmationStatus; }
    bool CanInterrupt() const { return !fHasWord && fCanInterrupt; }
    bool CanSendMsg() const { return fCommandToConfirm.empty() && IsMyTalk(); }
    bool NewEventFlag() const { return fNewEventFlag; }
    void SetNewEventFlag(bool aValue) { fNewEventFlag = aValue; }
    bool CanSavePrivateComm() const { return fCanSavePrivateComm; }
    bool PrivateCommIsLoaded() const { return fPrivateCommIsLoaded; }
    TKoviChatTicket* Ticket() const { return fTicket.get(); }
    const std::vector<TKoviChatTrade*>& CapturedTrades() const { return fCapturedTrades; }
    bool ProposeTrade() const { return fProposeTrade; }
    void SetProposeTrade(bool aValue) { fProposeTrade = aValue; }
    // Sent commands awaiting acknowledgement, oldest first.
    const std::deque<char>& CommandToConfirm() const { return fCommandToConfirm; }

    // ---- ITicketHolder
    void SetTicketIsChanging(bool Value) override;
    bool IsTicketReadOnly() override;
    // Both pre-confirmations count only together; one alone is left out.
    TConfirmationStatus GetConfirmationStatus() override;
    bool GetHasWord() override { return HasWord(); }
    bool CanEditDetails() override;
    bool CanEditCpDetails() override { return false; }
    bool CanEditPrivateComment() override { return true; }
    bool IsDetails1Required() override;

    // ---- set by the manager, the dispatch and the conversation protocol
    void SetState(TTalkState aState) { fState = aState; }
    void SetCallID(int32_t aCallID) { fCallID = aCallID; }
    void SetIntNum(int32_t aIntNum) { fIntNum = aIntNum; }
    void SetPrivateCommIsLoaded(bool aValue) { fPrivateCommIsLoaded = aValue; }
    // The parties of a listed talk: the caller is the counterparty of an incoming talk, the local
    // party of an outgoing one; firms through the manager's FindOrAddFirm.
    void FillParties(const TCMTalkTable& aRecord);
    void SetCallDirection(TDirection aDirection) { fCallDirection = aDirection; }
    // Tells the manager when a finished talk is renumbered, so its look-up by number stays right.
    void SetTalkID(int32_t aTalkID);
    // Set by the manager while the talk is in its finished list.
    void SetInFinishedList(bool aValue) { fInFinishedList = aValue; }
    void SetFlags(TChatCallFlags aFlags) { fFlags = aFlags; }
    void SetHasWordField(bool aValue) { fHasWord = aValue; }
    // The word as the conversation holds it, whatever the talk's state.
    bool HasWordField() const { return fHasWord; }
    // Without telling the counterparty (the word left with the ticket).
    void SetTicketIsChangingField(bool aValue) { fTicketIsChanging = aValue; }
    void SetCanInterruptField(bool aValue) { fCanInterrupt = aValue; }
    void SetConfirmationStatus(TConfirmationStatus aStatus) { fConfirmationStatus = aStatus; }
    void SetTalkStart(const QDateTime& aTime) { fTalkStart = aTime; }
    void SetTalkEnd(const QDateTime& aTime) { fTalkEnd = aTime; }
    void SetThisParty(TKoviChatFirm* aFirm, const QString& aUserID, const QString& aUserName, const QString& aEMail);
    void SetCpParty(const QString& aUserID, const QString& aUserName, const QString& aEMail);
    void SetCurCmd(TChatTextType aCmd) { fCurCmd = aCmd; }
    TChatTextType CurCmd() const { return fCurCmd; }
    void SetNotDeliveredText(const QString& aText) { fNotDeliveredText = aText; }
    void SetNotDeliveredTicket(const QString& aText) { fNotDeliveredTicket = aText; }
    // Takes the head of the queue once its acknowledgement arrived; 0 when the queue is empty.
    char TakeConfirmedCommand();

    // Appends a history item and applies the pre-confirmation rules of the currency broker.
    void AddTalkItem(const QString& aText, TTalkItemType aItemType, const QDateTime& aTimeStamp);
    // Sends a talk command. At most one acknowledged command is outstanding, except that the end
    // of the talk ("f") always leaves; EKoviChatManagerError otherwise, with nothing sent.
    bool WriteCommand(char TalkCmd, const QString& aText);

    void AddSendInfo(TTalkItemType aItemType);
    void RemoveSendInfo(TTalkItemType aItemType);
    // The local side has sent a phrase, the word, a confirmation, a revocation or the end here.
    bool HasSentCommands() const { return fSendInfListCreated; }
    // Some command has waited ten seconds or more for its acknowledgement.
    bool HasSendTimedOut() const;
    static constexpr qint64 kSendTimeoutMs = 10000;

    // One group of the ticket-change message (forTransport) or one display line.
    QString TicketChangeText(TTicketItem aItem, bool forTransport) const;
    // The whole message of the ticket's changed items; fills NotDeliveredTicket with their lines.
    QString BuildTicketChangeMessage();
    // Applies a received message to the ticket and returns its display lines.
    QString ApplyTicketChange(const QString& aText);
    // The current ticket becomes the reference both sides saw last.
    void CommitTicket();

    // With a trade: adds or removes it and tells the blotter. Without: recollects the manager's
    // trades of this talk, silently.
    void UpdateCapturedTrade(TKoviChatTrade* aTrade, bool aAdd);

    // Replays a stored talk body into the history.
    void LoadTalkBody(const char* aBody, int aLength);

    // ---- the read side: transcript, CSV export, private comment (talk_transcript.cpp,
    // talk_comment.cpp)
    // "counterparty [subject]"; the counterparty of an incoming talk names its dealer too.
    QString GetDisplayName() const;
    QString TalkIDAsString() const;
    // Appends the plain-text transcript, one line per phrase line or event.
    void GetTalkText(QStringList& Lines, TTalkDisplayOptions Options) const;
    // Text characters of the subject and the shown items, which size the printout.
    int GetChatChars(TTalkDisplayOptions aOptions) const;
    // The time of the last confirmation once both sides agreed; null otherwise.
    QDateTime GetConfirmationTimeStamp() const;
    // "Call", "Talk", "Confirm", "Deal", "Withdraw", "Finish", "Reject" or empty.
    QString StatusWord() const;
    // Appends the header row (IncludeHeaders) and the data row of the talk and its ticket.
    void SaveToCSV(QStringList& Lines, bool IncludeHeaders, bool IncludeText, TTalkDisplayOptions Options) const;
    // The same rows as a UTF-8 file with a byte-order mark, replaced whole or left as it was;
    // EKoviChatManagerError when it cannot be written.
    void SaveToCSV(const QString& aCSVName, bool IncludeHeaders, bool IncludeText, TTalkDisplayOptions Options) const;
    // The comment file of this talk; creates its folder.
    QString CommentsFileName() const;
    // Reads the private comment from its file once; a failure is noted in the comment itself.
    void LoadPrivateComm();
    // Writes the private comment to its file, replacing it whole; EKoviChatManagerError when it
    // cannot be written, with the comment kept and the file as it was.
    void SavePrivateComm();

    // Lines cut at CR, LF and CR LF, as the transcript, the printout and the comment file split
    // texts; a final line break opens no empty line, an empty text no line.
    static QStringList SplitLines(const QString& aText);

private:
    struct TTalkItem {
        QString fText;
        TTalkItemInf fInf;
    };

    bool IsFxLike() const;
    bool IsThisFirmMakler() const;
    bool IsCpFirmMakler() const;
    QString SellBuyTransportCode(TDealType aDealType, TSellBuy aSellBuy) const;
    TSellBuy SellBuyFromTransport(const QString& aCode) const;

    TKoviChatManager* fChatManager; // not owned
    std::vector<RSendInfo> fSendInfList;
    bool fSendInfListCreated = false;
    bool fInFinishedList = false;
    int32_t fIntNum = -1;
    int32_t fServerTalkID = -1;
    TChatCallFlags fFlags = 0;
    bool fCanInterrupt = true;
    int32_t fCallID = -1;
    TDirection fCallDirection = dOutgoing;
    TTalkState fState = tsInit;
    TConfirmationStatus fConfirmationStatus;
    QDateTime fTalkStart;
    QDateTime fTalkEnd;
    TKoviChatFirm* fThisFirm = nullptr; // not owned
    QString fThisUserID, fThisUserName, fThisUserEMail;
    TKoviChatFirm* fCpFirm = nullptr; // not owned; may be absent
    QString fCpUserID, fCpUserName, fCpUserEMail;
    QString fSubject;
    bool fHasWord = true;
    QString fLastPhrase;
    std::vector<TTalkItem> fTalkItemsList;
    bool fCanSavePrivateComm = true;
    std::unique_ptr<TKoviChatTicket> fTicket;
    bool fTicketIsChanging = false;
    TChatTextType fCurCmd = sifNone;
    QString fNotDeliveredText;
    QString fNotDeliveredTicket;
    QString fNotSentText;
    std::deque<char> fCommandToConfirm;
    bool fPrivateCommIsLoaded = true;
    bool fNewEventFlag = false;
    std::vector<TKoviChatTrade*> fCapturedTrades; // not owned
    bool fProposeTrade = false;

    // "%.Nd": the sign, then at least N digits.
    static QString PaddedNumber(int32_t aValue, int aDigits);
    bool fPrivateCommLoadTried = false;
};
