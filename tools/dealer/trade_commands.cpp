/*
 * Carries out the dealer's trade verbs and reports each result as a printed event line. A command
 * that cannot run throws EDealerCommandError through Fail, so nothing after the failed check runs.
 * Talks are resolved by TDealerTalkCommands::TalkArg and trades by TradeArg. Capture and Cancel
 * only send a request through the manager; their result line is printed later, from the reply
 * callback.
 */
#include "dealer/trade_commands.h"

#include "core/csv_file.h"
#include "core/manager.h"
#include "dealer/talk_commands.h"
#include "dealer/talk_lines.h"
#include "protocol/client.h"
#include "ticket/ticket.h"

namespace {

[[noreturn]] void Fail(const QString& text) { throw EDealerCommandError(text); }

// An error reply prints only an error line with the error's message, and the event word goes
// unused. Otherwise the event line carries the frame's address and its text.
void PrintReply(const QString& event, const TKoviChatFrame* frame, const EKoviChatManagerError* error)
{
    if (error) {
        TEventLine(QStringLiteral("error")).Add(QStringLiteral("text"), error->Message()).Print();
        return;
    }
    TEventLine(event).Add(QStringLiteral("addr"), frame->Header.Address).Add(QStringLiteral("text"), frame->ToString()).Print();
}

} // namespace

bool TDealerTradeCommands::Execute(const QString& verb, const QString& rest)
{
    // Arguments are split on spaces with empty pieces dropped, so "trade  12" gives one argument.
    // export-trades instead takes the whole trimmed rest, which keeps spaces inside a file name.
    const QStringList args = rest.split(u' ', Qt::SkipEmptyParts);
    if (verb == u"capture")
        Capture(args);
    else if (verb == u"trades")
        ListTrades();
    else if (verb == u"trade")
        ShowTrade(args);
    else if (verb == u"cancel")
        Cancel(args);
    else if (verb == u"firms")
        ListFirms();
    else if (verb == u"export-trades")
        ExportTrades(rest.trimmed());
    else
        return false;
    return true;
}

void TDealerTradeCommands::PrintTrade(const QString& event, const TKoviChatTrade& trade)
{
    TEventLine(event)
        .Add(QStringLiteral("no"), trade.TradeNo())
        .Add(QStringLiteral("status"), TradeStatusWord(trade.Status()).toString())
        .Add(QStringLiteral("deal"), DealTypeCodes[trade.DealType()].toString())
        .Add(QStringLiteral("cpfirm"), trade.CpFirmShort())
        .Add(QStringLiteral("cpuser"), trade.CpUserID())
        .Add(QStringLiteral("user"), trade.UserID())
        .Add(QStringLiteral("talk"), trade.TalkID())
        .Add(QStringLiteral("order"), trade.OrderNo())
        .Add(QStringLiteral("matched"), trade.MatchQty())
        .Add(QStringLiteral("statusText"), trade.StatusText())
        .AddFlag(QStringLiteral("ticket"), trade.HasTicket())
        .Print();
}

void TDealerTradeCommands::PrintFirm(int index, const TKoviChatFirm& firm)
{
    TEventLine(QStringLiteral("firm"))
        .Add(QStringLiteral("index"), index)
        .Add(QStringLiteral("id"), firm.FirmID())
        .Add(QStringLiteral("code"), firm.FirmCode())
        .Add(QStringLiteral("name"), firm.FirmName())
        .AddFlag(QStringLiteral("online"), firm.Online())
        .AddFlag(QStringLiteral("broker"), firm.IsCurrencyMakler())
        .Print();
}

// The confirmed ticket of a talk becomes a trade; the trade list shows it once the server has it.
void TDealerTradeCommands::Capture(const QStringList& args)
{
    const TKoviChatTalk* talk = fTalks.TalkArg(args, 0);
    // Only a deal both sides have agreed counts; pre-confirmations alone fail here.
    if (!talk->ConfirmationStatus().Contains(ctWeAgreed) || !talk->ConfirmationStatus().Contains(ctTheyAgreed))
        Fail(QStringLiteral("talk %1 has no confirmed deal").arg(talk->IntNum()));
    if (!talk->IsMyTalk())
        Fail(QStringLiteral("talk %1 is a colleague's").arg(talk->IntNum()));
    // FirmID keeps its default when the talk has no counterparty firm.
    TKoviChatCounterparty counterparty;
    if (talk->CpFirm())
        counterparty.FirmID = talk->CpFirm()->FirmID();
    counterparty.UserID = talk->CpUserID();
    const QDateTime confirmed = talk->GetConfirmationTimeStamp();
    // The trade is dated by the confirmation time, or by now when the talk has none.
    const QDateTime tradeDate = confirmed.isValid() ? confirmed : QDateTime::currentDateTime();
    // The callback runs when the reply comes, so it keeps the talk's number by value to name the
    // talk in the captured line.
    const int32_t talkNum = talk->IntNum();
    fManager.SendTrade(talk->Ticket(), 0, tradeDate, counterparty, trConfirmed, talk->TalkID(),
                       [talkNum](const TKoviChatFrame* frame, const EKoviChatManagerError* error) {
                           if (error) {
                               PrintReply(QString(), frame, error);
                               return;
                           }
                           TEventLine(QStringLiteral("captured"))
                               .Add(QStringLiteral("talk"), talkNum)
                               .Add(QStringLiteral("addr"), frame->Header.Address)
                               .Print();
                       });
}

void TDealerTradeCommands::ListTrades() const
{
    for (const auto& trade : fManager.Trades())
        PrintTrade(QStringLiteral("trade"), *trade);
    TEventLine(QStringLiteral("trades")).Add(QStringLiteral("count"), qint64(fManager.Trades().size())).Print();
}

TKoviChatTrade* TDealerTradeCommands::TradeArg(const QStringList& args) const
{
    bool ok = false;
    // Empty args leave ok false, as does a non-number such as "abc", so both give the usage text.
    // "trade 12" with no such trade gives "no trade 12".
    const int32_t no = args.isEmpty() ? 0 : args[0].toInt(&ok);
    if (!ok)
        Fail(QStringLiteral("usage: trade N"));
    TKoviChatTrade* trade = fManager.FindTrade(no);
    if (!trade)
        Fail(QStringLiteral("no trade %1").arg(no));
    return trade;
}

// The trade's ticket as the ticket display shows it, one line per set item.
void TDealerTradeCommands::ShowTrade(const QStringList& args) const
{
    const TKoviChatTrade* trade = TradeArg(args);
    PrintTrade(QStringLiteral("trade"), *trade);
    const TKoviChatTicket& ticket = *trade->Ticket();
    // Walks every ticket item by index; the same index picks the item's JSON key.
    for (int i = 0; i < kTicketItemCount; ++i) {
        const auto item = TTicketItem(i);
        // The private comment is never shown, and empty items are skipped. Emptiness is tested
        // with ItemValue, while the value printed comes from GetItemStr.
        if (item == tiPrivateCom || ticket.ItemValue(item).isEmpty())
            continue;
        TEventLine(QStringLiteral("ticket-item"))
            .Add(QStringLiteral("no"), trade->TradeNo())
            .Add(QStringLiteral("item"), ItemJsonKeys[i].toString())
            .Add(QStringLiteral("value"), ticket.GetItemStr(item))
            .Print();
    }
}

void TDealerTradeCommands::Cancel(const QStringList& args)
{
    const TKoviChatTrade* trade = TradeArg(args);
    // Only the request is sent here; cancel-sent or an error line is printed when the reply
    // arrives.
    fManager.CancelTrade(trade->TradeNo(), [](const TKoviChatFrame* frame, const EKoviChatManagerError* error) {
        PrintReply(QStringLiteral("cancel-sent"), frame, error);
    });
}

void TDealerTradeCommands::ListFirms() const
{
    TKoviChatFirmList& firms = fManager.FirmsList();
    // Indices without a firm are skipped, yet the closing count is Count(), so it can exceed the
    // number of printed firm lines.
    for (int i = 0; i < firms.Count(); ++i)
        if (const TKoviChatFirm* firm = firms.Find(i))
            PrintFirm(i, *firm);
    TEventLine(QStringLiteral("firms")).Add(QStringLiteral("count"), firms.Count()).Print();
}

void TDealerTradeCommands::ExportTrades(const QString& fileName) const
{
    if (fileName.isEmpty())
        Fail(QStringLiteral("usage: export-trades FILE"));
    QStringList lines;
    // The header row comes only with the first trade's rows; with no trades the line list stays
    // empty.
    bool headers = true;
    for (const auto& trade : fManager.Trades()) {
        trade->SaveToCSV(lines, headers, true, TTalkDisplayOptions{tdoTimeStamps});
        headers = false;
    }
    // A write failure becomes a command error with the same message, and the exported-trades line
    // is printed only after a successful write.
    try {
        WriteCsvFile(fileName, lines);
    } catch (const EKoviChatManagerError& e) {
        Fail(e.Message());
    }
    TEventLine(QStringLiteral("exported-trades"))
        .Add(QStringLiteral("file"), fileName)
        .Add(QStringLiteral("count"), qint64(fManager.Trades().size()))
        .Print();
}
