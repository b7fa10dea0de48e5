// The conversation inside a talk: one-letter commands, each answered by the other client with the
// same letter in upper case. Sending, receiving commands and applying acknowledgements.
#include "core/manager.h"

#include "protocol/client.h"
#include "ticket/ticket.h"

namespace {

// Only the upper-case answers in this set are checked against the queued command. 'v' and 'l' get
// no answer, so 'V' and 'L' are absent and reach HandleAcknowledgement unchecked.
bool IsAcknowledgement(char c)
{
    return c != 0 && QByteArrayView("BCFIMTUW").contains(c);
}

// Maps ASCII lower case only: 'w' becomes 'W', and any other byte comes back unchanged.
char UpperLetter(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Wraps one Latin-1 byte in a QString so it can be placed in an error message.
QString Letter(char c)
{
    return QString(QChar::fromLatin1(c));
}

// A talk's whole confirmation status is compared against this pair, so it matches only when both
// flags are set.
const TConfirmationStatus kBothAgreed = {ctWeAgreed, ctTheyAgreed};

} // namespace

// Picks a command letter and text for the type, writes it, and moves the unsent text into the
// not-delivered slot. It also records which item the acknowledgement will write. It returns false
// without writing when the talk is null or the type's precondition fails; otherwise it returns
// WriteCommand's result.
bool TKoviChatManager::SendChatText(TKoviChatTalk* aTalk, TChatTextType aTextType)
{
    if (!aTalk)
        return false;
    TKoviChatTalk& talk = *aTalk;
    const TConfirmationStatus status = talk.ConfirmationStatus();
    char command = 0;
    QString text;
    bool withTicket = false;
    TTalkItemType awaited = titNone; // the item its acknowledgement will write; none for a bell
    switch (aTextType) {
    case sifGiveWord:
    case sifConfirm: {
        // Giving the word or confirming needs the word. A second confirmation is refused once
        // ctWeAgreed is set.
        if (!talk.HasWordField() || (aTextType == sifConfirm && status.Contains(ctWeAgreed)))
            return false;
        // Remembered so that the 'T' acknowledgement can send the held-back 'w' or 'c' after the
        // ticket change.
        talk.SetCurCmd(aTextType);
        const QString change = talk.BuildTicketChangeMessage();
        // With a pending ticket change, 't' leaves first and the typed text stays unsent. The 'w'
        // or 'c' follows only when 'T' arrives, yet its awaited item is still registered below.
        withTicket = !change.isEmpty();
        if (withTicket) {
            command = 't';
            text = change;
        } else {
            command = aTextType == sifGiveWord ? 'w' : 'c';
            text = talk.NotSentText();
        }
        awaited = aTextType == sifGiveWord ? titOutGiveWord : titOutConfirmation;
        break;
    }
    case sifUnconfirm:
        // Withdrawing is allowed only after our own agreement has been acknowledged, since 'C' is
        // what sets ctWeAgreed.
        if (!status.Contains(ctWeAgreed))
            return false;
        command = 'u';
        text = talk.NotSentText();
        awaited = titOutUnConfirmation;
        break;
    // A bell carries no text and registers no awaited item. Its 'B' just writes the outgoing bell
    // item.
    case sifBell:
        command = 'b';
        break;
    // Every other text type goes out as a plain 'm' message.
    default:
        command = 'm';
        text = talk.NotSentText();
        awaited = titOutText;
        break;
    }

    // The state changes below happen whether or not the write succeeded.
    const bool result = talk.WriteCommand(command, text);
    // The text waits in NotDeliveredText until the acknowledgement writes it as an item. With a
    // ticket change it stays in NotSentText instead, for the 'T' handler to send.
    if (!withTicket && aTextType != sifBell) {
        talk.SetNotDeliveredText(talk.NotSentText());
        talk.SetNotSentText(QString());
    }
    // Giving the word or confirming hands the word over, which also ends any ticket change on this
    // side.
    if (aTextType == sifGiveWord || aTextType == sifConfirm) {
        talk.SetHasWordField(false);
        talk.SetTicketIsChangingField(false);
        DoTalkChanged(aTalk, tnNone);
    } else if (aTextType == sifUnconfirm) {
        DoTalkChanged(aTalk, tnNone);
    }
    // Pairs with RemoveSendInfo in HandleAcknowledgement, which clears it when the matching answer
    // arrives.
    if (awaited != titNone)
        talk.AddSendInfo(awaited);
    return result;
}

// Pops the command queued for acknowledgement and raises if nothing is queued or the letters
// differ. For example, a queued 'w' accepts 'W', but an 'M' raises "Wrong ACK" naming 'W' and 'M'.
void TKoviChatManager::CheckAck(TKoviChatTalk* aTalk, char aLetter)
{
    const char queued = aTalk->TakeConfirmedCommand();
    if (queued == 0)
        throw EKoviChatManagerError(QStringLiteral("Unexpected ACK received for Call ID %1: \"%2\"")
                                        .arg(aTalk->CallID())
                                        .arg(Letter(aLetter)));
    const char expected = UpperLetter(queued);
    if (expected != aLetter)
        throw EKoviChatManagerError(QStringLiteral("Wrong ACK received for Call ID %1: expected \"%2\", got \"%3\"")
                                        .arg(aTalk->CallID())
                                        .arg(Letter(expected), Letter(aLetter)));
}

// Adds the item first, so the listener already sees it in the talk.
void TKoviChatManager::AddItemAndAnnounce(TKoviChatTalk* aTalk, const QString& aText, TTalkItemType aType,
                                          const QDateTime& aTime)
{
    aTalk->AddTalkItem(aText, aType, aTime);
    if (OnNewTalkItem)
        OnNewTalkItem(this, aTalk);
}

// An acknowledgement is checked before anything changes, so a wrong one raises with the talk
// untouched. Lower case goes to the counterparty handler. Everything else, including unchecked
// letters such as 'V', goes to HandleAcknowledgement, whose default ignores it.
void TKoviChatManager::HandleTalkCommand(const QDateTime& aTime, char aLetter, const QString& aText,
                                         TKoviChatTalk* aTalk)
{
    if (IsAcknowledgement(aLetter))
        CheckAck(aTalk, aLetter);
    if (aLetter >= 'a' && aLetter <= 'z')
        HandleCounterpartyCommand(aTime, aLetter, aText, aTalk);
    else
        HandleAcknowledgement(aTime, aLetter, aText, aTalk);
}

// Applies a command from the other client and answers it with the same letter in upper case. 'v',
// 'l' and unknown letters get no answer.
void TKoviChatManager::HandleCounterpartyCommand(const QDateTime& aTime, char aLetter, const QString& aText,
                                                 TKoviChatTalk* aTalk)
{
    TKoviChatTalk& talk = *aTalk;
    switch (aLetter) {
    case 'm':
        talk.SetNewEventFlag(true);
        AddItemAndAnnounce(aTalk, aText, titInText, aTime);
        DoTalkChanged(aTalk, tnIncomingMsg);
        talk.WriteCommand('M', QString());
        break;
    case 'w':
        // We receive the word and may be interrupted from now on. An empty text adds no item.
        talk.SetHasWordField(true);
        talk.SetCanInterruptField(true);
        talk.WriteCommand('W', QString());
        talk.SetNewEventFlag(true);
        if (!aText.isEmpty())
            AddItemAndAnnounce(aTalk, aText, titInGiveWord, aTime);
        // The callee's first word comes with the pickup; only a word given back is news.
        if (talk.HasSentCommands())
            DoTalkChanged(aTalk, tnReceiveWord);
        break;
    // They agree. If our agreement was acknowledged earlier, the status now matches kBothAgreed
    // and the talk's end is stamped with this command's time.
    case 'c': {
        talk.SetHasWordField(true);
        TConfirmationStatus status = talk.ConfirmationStatus();
        status.Include(ctTheyAgreed);
        talk.SetConfirmationStatus(status);
        talk.WriteCommand('C', QString());
        talk.AddTalkItem(aText, titInConfirmation, aTime);
        if (talk.ConfirmationStatus() == kBothAgreed)
            talk.SetTalkEnd(aTime);
        talk.SetNewEventFlag(true);
        if (OnNewTalkItem)
            OnNewTalkItem(this, aTalk);
        DoTalkChanged(aTalk, tnTheyConfirm);
        break;
    }
    case 'u': {
        // The withdrawing side loses the word here; our own 'U' handler gives it back to us when
        // we are the ones withdrawing.
        talk.SetHasWordField(false);
        TConfirmationStatus status = talk.ConfirmationStatus();
        status.Exclude(ctTheyAgreed);
        talk.SetConfirmationStatus(status);
        talk.WriteCommand('U', QString());
        talk.SetNewEventFlag(true);
        AddItemAndAnnounce(aTalk, aText, titInUnConfirmation, aTime);
        DoTalkChanged(aTalk, tnTheyUnConfirm);
        break;
    }
    case 'b':
        talk.AddTalkItem(QString(), titInBell, aTime);
        talk.SetNewEventFlag(true);
        talk.WriteCommand('B', QString());
        if (OnNewTalkItem)
            OnNewTalkItem(this, aTalk);
        break;
    // The item shows the lines ApplyTicketChange returns. 'T' is written only after the commit, so
    // the acknowledgement means the change is in place.
    case 't': {
        if (aText.isEmpty())
            return; // nothing to apply, nothing to acknowledge
        // A malformed change raises here, before the acknowledgement: the sender runs into its time-out.
        const QString lines = talk.ApplyTicketChange(aText);
        talk.AddTalkItem(lines, titInTicket, aTime);
        talk.CommitTicket();
        talk.SetNewEventFlag(true);
        DoTalkChanged(aTalk, tnTicketChanged);
        if (OnNewTalkItem)
            OnNewTalkItem(this, aTalk);
        talk.WriteCommand('T', QString());
        break;
    }
    // An interruption is refused with "R" while our ticket is changing. Otherwise it is accepted
    // with "A" and we lose the word; the sender looks only at the first character.
    case 'i':
        if (talk.TicketIsChanging()) {
            talk.WriteCommand('I', QStringLiteral("R"));
            return;
        }
        talk.AddTalkItem(QString(), titInInterruptMark, aTime);
        talk.SetHasWordField(false);
        talk.WriteCommand('I', QStringLiteral("A"));
        if (OnNewTalkItem)
            OnNewTalkItem(this, aTalk);
        DoTalkChanged(aTalk, tnLostWord);
        break;
    case 'f':
        talk.SetHasWordField(false);
        talk.AddTalkItem(QString(), titInFinMark, aTime);
        talk.WriteCommand('F', QString());
        if (OnNewTalkItem)
            OnNewTalkItem(this, aTalk);
        DoTalkChanged(aTalk, tnTalkEnd);
        break;
    // The other side takes away our right to interrupt; no answer is sent.
    case 'v':
        talk.SetCanInterruptField(false);
        break;
    case 'l':
        AddItemAndAnnounce(aTalk, QString(), titInConnLost, aTime);
        break;
    default:
        break;
    }
}

// Completes a command this side sent. It writes the local item, stamped with the acknowledgement's
// time, and removes the awaited send info.
void TKoviChatManager::HandleAcknowledgement(const QDateTime& aTime, char aLetter, const QString& aText,
                                             TKoviChatTalk* aTalk)
{
    TKoviChatTalk& talk = *aTalk;
    // The local side's items carry the time the acknowledgement was sent.
    const auto deliverText = [&](TTalkItemType aType) {
        if (talk.NotDeliveredText().isEmpty())
            return;
        AddItemAndAnnounce(aTalk, talk.NotDeliveredText(), aType, aTime);
        talk.SetNotDeliveredText(QString());
    };
    switch (aLetter) {
    case 'M':
        deliverText(titOutText);
        talk.RemoveSendInfo(titOutText);
        break;
    case 'W':
        deliverText(titOutGiveWord);
        talk.RemoveSendInfo(titOutGiveWord);
        break;
    // Our agreement is acknowledged, and the item is written even when the text is empty. If they
    // agreed before, this side sends the hang-up.
    case 'C': {
        TConfirmationStatus status = talk.ConfirmationStatus();
        status.Include(ctWeAgreed);
        talk.SetConfirmationStatus(status);
        AddItemAndAnnounce(aTalk, talk.NotDeliveredText(), titOutConfirmation, aTime);
        talk.SetNotDeliveredText(QString());
        if (status.Contains(ctTheyAgreed)) {
            // Acknowledged second: this side closes the deal.
            talk.AddTalkItem(QString(), titOutConfirmFinMark, aTime);
            fChatClient->Write(cmHangup, {}, talk.CallID(), talk.IntNum(), -1);
            if (OnNewTalkItem)
                OnNewTalkItem(this, aTalk);
        }
        talk.RemoveSendInfo(titOutConfirmation);
        break;
    }
    case 'U': {
        talk.SetHasWordField(true);
        TConfirmationStatus status = talk.ConfirmationStatus();
        status.Exclude(ctWeAgreed);
        talk.SetConfirmationStatus(status);
        AddItemAndAnnounce(aTalk, talk.NotDeliveredText(), titOutUnConfirmation, aTime);
        talk.SetNotDeliveredText(QString());
        talk.RemoveSendInfo(titOutUnConfirmation);
        break;
    }
    // The ticket item uses the text kept for it, and the change is committed. A pending give-word
    // or confirm now goes out with the held text; its send info was already added by SendChatText.
    case 'T': {
        talk.AddTalkItem(talk.NotDeliveredTicket(), titOutTicket, aTime);
        talk.CommitTicket();
        const TChatTextType pending = talk.CurCmd();
        if (pending == sifGiveWord || pending == sifConfirm) {
            talk.WriteCommand(pending == sifGiveWord ? 'w' : 'c', talk.NotSentText());
            talk.SetNotDeliveredText(talk.NotSentText());
            talk.SetNotSentText(QString());
        }
        if (OnNewTalkItem)
            OnNewTalkItem(this, aTalk);
        talk.SetNotDeliveredTicket(QString());
        break;
    }
    // Only an answer starting with 'A' grants the word. Any other answer goes to
    // OnInterruptRejected, and the send info is dropped either way.
    case 'I':
        if (aText.startsWith(u'A')) {
            talk.AddTalkItem(QString(), titOutInterruptMark, aTime);
            talk.SetHasWordField(true);
            if (OnNewTalkItem)
                OnNewTalkItem(this, aTalk);
            DoTalkChanged(aTalk, tnStealWord);
        } else if (OnInterruptRejected) {
            OnInterruptRejected(this, aTalk);
        }
        talk.RemoveSendInfo(titOutInterruptMark);
        break;
    // Our finish is acknowledged: the word is gone and this side hangs up the call.
    case 'F':
        talk.SetHasWordField(false);
        talk.AddTalkItem(QString(), titOutFinMark, aTime);
        fChatClient->Write(cmHangup, {}, talk.CallID(), talk.IntNum(), -1);
        if (OnNewTalkItem)
            OnNewTalkItem(this, aTalk);
        DoTalkChanged(aTalk, tnNone);
        talk.RemoveSendInfo(titOutFinMark);
        break;
    case 'B':
        AddItemAndAnnounce(aTalk, QString(), titOutBell, aTime);
        break;
    default:
        break; // unknown letters are ignored
    }
}
