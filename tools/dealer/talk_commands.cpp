/*
 * Turns talk verbs into manager requests: Execute matches the verb, each handler finds the talk it
 * acts on, checks that the talk's state allows the request and calls the manager, or throws
 * EDealerCommandError with the text to report. The current talk is kept as a number plus a flag
 * saying whether it is a talk ID or a local number, and is looked up again on each use among the
 * active and then the finished talks, so it stays reachable after it ends. Call and Accept make
 * the talk they touch current.
 */
#include "dealer/talk_commands.h"

#include "core/manager.h"
#include "dealer/talk_lines.h"
#include "ticket/ticket.h"

namespace {

[[noreturn]] void Fail(const QString& text) { throw EDealerCommandError(text); }

// Splits on single blanks and drops empty parts, so "call  BANK" with two blanks still gives the
// two words "call" and "BANK".
QStringList Words(const QString& text) { return text.split(u' ', Qt::SkipEmptyParts); }

// Tries the full name, then the short name, then the firm code ignoring case; the first match
// wins.
TKoviChatFirm* FindFirmByName(TKoviChatManager& manager, const QString& name)
{
    TKoviChatFirmList& firms = manager.FirmsList();
    if (TKoviChatFirm* firm = firms.Find(name))
        return firm;
    if (TKoviChatFirm* firm = firms.FindShortName(name))
        return firm;
    for (int i = 0; i < firms.Count(); ++i)
        if (TKoviChatFirm* firm = firms.Find(i); firm && firm->FirmCode().compare(name, Qt::CaseInsensitive) == 0)
            return firm;
    return nullptr;
}

// The sent commands whose acknowledgement is awaited, oldest first; "-" for none.
QString WaitingCommands(const TKoviChatTalk& talk)
{
    // Each awaited command is one Latin-1 letter, so two awaited commands give a two-letter
    // string, oldest first.
    QString letters;
    for (char c : talk.CommandToConfirm())
        letters += QChar::fromLatin1(c);
    return letters.isEmpty() ? QStringLiteral("-") : letters;
}

} // namespace

bool TDealerTalkCommands::Execute(const QString& verb, const QString& rest)
{
    // Most handlers take the words, but the text verbs get the raw rest of the line so that their
    // text keeps its blanks.
    const QStringList args = Words(rest);
    if (verb == u"call")
        Call(args);
    else if (verb == u"accept")
        Accept(args);
    else if (verb == u"refuse")
        Refuse(args);
    else if (verb == u"end")
        End(args);
    else if (verb == u"talks")
        ListTalks();
    else if (verb == u"show")
        Show(args);
    else if (verb == u"say")
        Send(sifTextMessage, rest);
    else if (verb == u"word")
        Send(sifGiveWord, rest);
    else if (verb == u"confirm")
        Send(sifConfirm, rest);
    else if (verb == u"unconfirm")
        Send(sifUnconfirm, rest);
    else if (verb == u"bell")
        Send(sifBell, QString());
    else if (verb == u"interrupt") {
        // Interrupting needs a running talk, and the talk must allow taking the word back at this
        // moment.
        TKoviChatTalk* talk = RunningTalk();
        if (!talk->CanInterrupt())
            Fail(QStringLiteral("the word cannot be taken back now"));
        fManager.Interrupt(talk);
    } else if (verb == u"ticket")
        EditTicket(args);
    else if (verb == u"comment")
        Comment(rest);
    else if (verb == u"export")
        Export(rest.trimmed());
    else if (verb == u"send")
        SendRaw(args);
    else
        return false;
    return true;
}

void TDealerTalkCommands::SetCurrentTalk(const TKoviChatTalk* talk)
{
    if (!talk)
        return;
    // A talk whose local number is negative is remembered by its talk ID instead.
    fCurrentByID = talk->IntNum() < 0;
    fCurrentNum = fCurrentByID ? talk->TalkID() : talk->IntNum();
}

TKoviChatTalk* TDealerTalkCommands::CurrentTalk() const
{
    // A negative number means no talk has been made current.
    if (fCurrentNum < 0)
        return nullptr;
    if (fCurrentByID) {
        if (TKoviChatTalk* talk = fManager.FindTalk(fCurrentNum, TKoviChatManager::tkTalkID))
            return talk;
        return fManager.FindFinishedTalk(fCurrentNum);
    }
    if (TKoviChatTalk* talk = fManager.FindTalk(fCurrentNum, TKoviChatManager::tkIntNum))
        return talk;
    // Finished talks are searched by local number in a loop, in list order.
    for (const auto& talk : fManager.FinishedTalks())
        if (talk->IntNum() == fCurrentNum)
            return talk.get();
    return nullptr;
}

TKoviChatTalk* TDealerTalkCommands::TalkNamed(const QString& name) const
{
    bool ok = false;
    // "ZU12" (case ignored) looks up talk ID 12 and a bare "12" local number 12, each among active
    // and then finished talks; text that does not parse, or a negative number, falls through to
    // the error.
    if (name.startsWith(QStringLiteral("ZU"), Qt::CaseInsensitive)) {
        const int32_t id = name.mid(2).toInt(&ok);
        if (ok) {
            if (TKoviChatTalk* talk = fManager.FindTalk(id, TKoviChatManager::tkTalkID))
                return talk;
            if (TKoviChatTalk* talk = fManager.FindFinishedTalk(id))
                return talk;
        }
    } else {
        const int32_t num = name.toInt(&ok);
        if (ok && num >= 0) {
            if (TKoviChatTalk* talk = fManager.FindTalk(num, TKoviChatManager::tkIntNum))
                return talk;
            for (const auto& talk : fManager.FinishedTalks())
                if (talk->IntNum() == num)
                    return talk.get();
        }
    }
    // Fail throws, so this function never returns without a talk.
    Fail(QStringLiteral("no talk %1").arg(name));
}

TKoviChatTalk* TDealerTalkCommands::TalkArg(const QStringList& args, int index) const
{
    // A given name always wins; only a missing argument falls back to the current talk.
    if (index < args.size())
        return TalkNamed(args[index]);
    if (TKoviChatTalk* talk = CurrentTalk())
        return talk;
    Fail(QStringLiteral("no current talk"));
}

TKoviChatTalk* TDealerTalkCommands::RunningTalk() const
{
    TKoviChatTalk* talk = CurrentTalk();
    if (!talk)
        Fail(QStringLiteral("no current talk"));
    // Running means in tsTalk state, owned by this dealer and still found among the active talks
    // by its local number; a current talk that has finished fails here.
    if (talk->State() != tsTalk || !talk->IsMyTalk() || !fManager.FindTalk(talk->IntNum(), TKoviChatManager::tkIntNum))
        Fail(QStringLiteral("talk %1 is not running").arg(talk->IntNum()));
    return talk;
}

void TDealerTalkCommands::Call(const QStringList& args)
{
    if (args.isEmpty())
        Fail(QStringLiteral("usage: call FIRM [SUBJECT] [--soft]"));
    if (!fManager.IsConnected())
        Fail(QStringLiteral("not connected"));
    TKoviChatFirm* firm = FindFirmByName(fManager, args[0]);
    if (!firm)
        Fail(QStringLiteral("no firm %1").arg(args[0]));
    QStringList subject;
    // Calls take the hard word unless --soft appears anywhere among the words; the other words
    // form the subject, so "call BANK spot eur --soft" gives subject "spot eur" and no flags.
    TChatCallFlags flags = 1u << cfHardWord;
    for (const QString& word : args.mid(1)) {
        if (word == u"--soft")
            flags = 0;
        else
            subject << word;
    }
    auto talk = std::make_unique<TKoviChatTalk>(&fManager, true);
    talk->SetCpFirm(firm);
    talk->SetSubject(subject.join(u' '));
    // The talk is made current before MakeCall takes ownership of it, because the pointer is empty
    // after the move.
    SetCurrentTalk(talk.get());
    if (!fManager.MakeCall(std::move(talk), flags))
        Fail(QStringLiteral("the call was not placed: %1").arg(fManager.LastErrMsg()));
}

void TDealerTalkCommands::Accept(const QStringList& args)
{
    // A named talk must still be a ringing incoming call, or the command fails the same way as
    // when none is found.
    TKoviChatTalk* talk = args.isEmpty() ? fManager.FindIncomingCall(0) : TalkNamed(args[0]);
    if (!talk || talk->State() != tsCall || talk->CallDirection() != dIncoming)
        Fail(QStringLiteral("no ringing call to accept"));
    SetCurrentTalk(talk);
    fManager.AcceptTalk(talk);
}

void TDealerTalkCommands::Refuse(const QStringList& args)
{
    TKoviChatTalk* talk = args.isEmpty() ? fManager.FindIncomingCall(0) : TalkNamed(args[0]);
    if (!talk || talk->State() != tsCall || talk->CallDirection() != dIncoming)
        Fail(QStringLiteral("no ringing call to refuse"));
    // Refusing stops the call the same way End does, and unlike Accept it leaves the current talk
    // unchanged.
    fManager.StopTalk(talk, true);
}

void TDealerTalkCommands::End(const QStringList& args)
{
    TKoviChatTalk* talk = TalkArg(args, 0);
    // Only calls and running talks can be ended, and only the dealer's own, not a colleague's.
    if (talk->State() != tsCall && talk->State() != tsTalk)
        Fail(QStringLiteral("talk %1 has ended").arg(talk->IntNum()));
    if (!talk->IsMyTalk())
        Fail(QStringLiteral("talk %1 is a colleague's").arg(talk->IntNum()));
    fManager.StopTalk(talk, true);
}

void TDealerTalkCommands::ListTalks() const
{
    // One "talk" line per talk, active ones first, then finished ones, with the current talk
    // flagged.
    const auto print = [this](const TKoviChatTalk& talk, const QString& list) {
        TalkLine(QStringLiteral("talk"), talk)
            .Add(QStringLiteral("list"), list)
            .Add(QStringLiteral("dir"), talk.CallDirection() == dIncoming ? QStringLiteral("in") : QStringLiteral("out"))
            .Add(QStringLiteral("firm"), talk.CpFirm() ? talk.CpFirm()->FirmCode() : QString())
            .Add(QStringLiteral("user"), talk.CpUserID())
            .Add(QStringLiteral("subject"), talk.Subject())
            .AddFlag(QStringLiteral("word"), talk.HasWord())
            .Add(QStringLiteral("confirmed"), ConfirmationText(talk.ConfirmationStatus()))
            .Add(QStringLiteral("items"), talk.GetTalkItemsCount())
            .Add(QStringLiteral("waiting"), WaitingCommands(talk))
            .AddFlag(QStringLiteral("current"), &talk == CurrentTalk())
            .Print();
    };
    for (const auto& talk : fManager.ActiveTalks())
        print(*talk, QStringLiteral("active"));
    for (const auto& talk : fManager.FinishedTalks())
        print(*talk, QStringLiteral("finished"));
    // The summary line follows all talk lines and gives the size of both lists.
    TEventLine(QStringLiteral("talks"))
        .Add(QStringLiteral("active"), qint64(fManager.ActiveTalks().size()))
        .Add(QStringLiteral("finished"), qint64(fManager.FinishedTalks().size()))
        .Print();
}

void TDealerTalkCommands::Show(const QStringList& args)
{
    const TKoviChatTalk* talk = TalkArg(args, 0);
    // One history line per item, then a "shown" line with the item count.
    for (int i = 0; i < talk->GetTalkItemsCount(); ++i)
        HistoryLine(*talk, i).Print();
    TalkLine(QStringLiteral("shown"), *talk).Add(QStringLiteral("items"), talk->GetTalkItemsCount()).Print();
}

void TDealerTalkCommands::Send(int textType, const QString& text)
{
    TKoviChatTalk* talk = RunningTalk();
    const auto kind = TChatTextType(textType);
    // Only one command may await its acknowledgement; the message names the oldest one waiting.
    if (!talk->CanSendMsg())
        Fail(QStringLiteral("waiting for the acknowledgement of \"%1\"")
                 .arg(QChar::fromLatin1(talk->CommandToConfirm().front())));
    // Plain text needs the text word, while giving the word or confirming needs the word itself.
    if (kind == sifTextMessage && !talk->HasTextWord())
        Fail(QStringLiteral("the counterparty has the word"));
    if ((kind == sifGiveWord || kind == sifConfirm) && !talk->HasWord())
        Fail(QStringLiteral("the counterparty has the word"));
    if (kind == sifConfirm && talk->ConfirmationStatus().Contains(ctWeAgreed))
        Fail(QStringLiteral("already confirmed"));
    if (kind == sifUnconfirm && !talk->ConfirmationStatus().Contains(ctWeAgreed))
        Fail(QStringLiteral("not confirmed"));
    // Only "say" needs text; giving the word, confirming and unconfirming may carry an empty text.
    if (kind == sifTextMessage && text.trimmed().isEmpty())
        Fail(QStringLiteral("usage: say TEXT"));
    // The text is placed as the talk's unsent text, and SendChatText then sends it with the chosen
    // kind.
    talk->SetNotSentText(text);
    if (!fManager.SendChatText(talk, kind))
        Fail(QStringLiteral("not sent"));
}

void TDealerTalkCommands::EditTicket(const QStringList& args)
{
    TKoviChatTalk* talk = RunningTalk();
    if (args.isEmpty())
        Fail(QStringLiteral("usage: ticket ITEM=VALUE ..."));
    if (talk->IsTicketReadOnly() || !talk->HasWord())
        Fail(QStringLiteral("the ticket cannot be edited now"));
    // The counterparty learns that the ticket is being edited and may not take the word back
    // until it leaves with the word or the confirmation.
    talk->SetTicketIsChanging(true);
    TKoviChatTicket& ticket = *talk->Ticket();
    for (const QString& arg : args) {
        // Each argument is ITEM=VALUE with the item name upper-cased: "rate=1.25" gives key RATE
        // and value "1.25"; its position in ItemJsonKeys selects the ticket item.
        const qsizetype eq = arg.indexOf(u'=');
        const QString key = arg.left(eq).toUpper();
        const QString value = eq < 0 ? QString() : arg.mid(eq + 1);
        const auto item = std::find(ItemJsonKeys.begin(), ItemJsonKeys.end(), key);
        // An argument without "=" or starting with "=" fails; items set by earlier arguments stay
        // set, and the ticket stays marked as changing.
        if (eq <= 0 || item == ItemJsonKeys.end())
            Fail(QStringLiteral("unknown ticket item %1 (items: DEAL, SELL_BUY, CURR, SUM1, RATE, DATE1, ...)")
                     .arg(arg));
        const auto ti = TTicketItem(item - ItemJsonKeys.begin());
        if (ti == tiDealType) {
            const auto code = std::find(DealTypeCodes.begin(), DealTypeCodes.end(), value.toUpper());
            // A match at the first position of the code table is rejected too, so only the codes
            // after it can be set.
            if (code == DealTypeCodes.end() || code == DealTypeCodes.begin())
                Fail(QStringLiteral("unknown deal type %1 (FX, FXSWAP, IBL, SPOT, REPO)").arg(value));
            ticket.SetDealType(TDealType(code - DealTypeCodes.begin()));
        } else if (ti == tiSellBuy) {
            const auto code = std::find(SellBuyCodes.begin(), SellBuyCodes.end(), value.toUpper());
            if (code == SellBuyCodes.end() || code == SellBuyCodes.begin())
                Fail(QStringLiteral("unknown side %1 (SELL, BUY)").arg(value));
            ticket.SetSellBuy(TSellBuy(code - SellBuyCodes.begin()));
        } else {
            ticket.SetItemValue(ti, value);
        }
    }
    // After all edits the whole ticket is printed as JSON.
    TalkLine(QStringLiteral("ticket"), *talk).Add(QStringLiteral("json"), ticket.AsJson()).Print();
}

// Like leaving the comment field: the comment is written to its file at once.
void TDealerTalkCommands::Comment(const QString& text)
{
    // Comments always go to the current talk; no talk can be named here.
    TKoviChatTalk* talk = TalkArg({}, 0);
    talk->LoadPrivateComm();
    talk->Ticket()->SetItemValue(tiPrivateCom, text);
    try {
        talk->SavePrivateComm();
    } catch (const EKoviChatManagerError& e) {
        // When saving fails, the text stays on the ticket and the command fails with a message
        // saying so.
        Fail(QStringLiteral("the comment is kept but not saved: ") + e.Message());
    }
    TalkLine(QStringLiteral("comment"), *talk)
        .Add(QStringLiteral("text"), text)
        .Add(QStringLiteral("file"), talk->CommentsFileName())
        .Print();
}

void TDealerTalkCommands::Export(const QString& fileName)
{
    if (fileName.isEmpty())
        Fail(QStringLiteral("usage: export FILE"));
    TKoviChatTalk* talk = TalkArg({}, 0);
    try {
        // The CSV export uses the same display options as the print preview: time stamps and
        // ticket changes.
        talk->SaveToCSV(fileName, true, true, TTalkDisplayOptions{tdoTimeStamps, tdoTickets});
    } catch (const EKoviChatManagerError& e) {
        Fail(e.Message());
    }
    TalkLine(QStringLiteral("exported"), *talk).Add(QStringLiteral("file"), fileName).Print();
}

// A talk command as typed, for trying out the counterparty's handling of odd input.
void TDealerTalkCommands::SendRaw(const QStringList& args)
{
    // The first word must be a single letter; the remaining words are joined with single blanks,
    // so runs of blanks in the text collapse.
    if (args.isEmpty() || args[0].size() != 1 || !args[0][0].isLetter())
        Fail(QStringLiteral("usage: send LETTER [TEXT]"));
    TKoviChatTalk* talk = RunningTalk();
    const QString text = args.mid(1).join(u' ');
    // Only the running-talk check is made here; the word, acknowledgement and confirmation checks
    // of Send are all bypassed.
    fManager.WriteTalkMessage(args[0][0].toLatin1(), text, talk->CallID(), talk->IntNum());
}
