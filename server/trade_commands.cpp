// The trade commands: cmCaptureTrade records a trade (or changes one still extracted),
// cmTrades lists the firm's trades changed since a sequence number, cmTradeBody gives a trade's
// ticket, cmCancelTrade withdraws a trade's exchange order. A trade belongs to the firm that
// captured it; another firm's trade is as unknown to a dealer as one that never was.

#include "server/call_routing.h"
#include "server/command_table.h"
#include "server/dealing_server.h"
#include "server/server_session.h"
#include "server/trade_routing.h"
#include "server/trade_ticket.h"

#include "core/trade.h"
#include "protocol/ansi.h"

#include <QDateTime>

namespace {

// Converts the text to the protocol's ANSI encoding and replies with cfOk, passing the trade
// number along with the reply.
void ReplyText(TServerSession& session, const TKoviChatFrame& request, const QString& text, int tradeNo)
{
    session.Reply(request, ansi::FromUnicode(text), cfOk, tradeNo);
}

// Turns a stored status letter into its display word for error texts, going through the status
// enum.
QString StatusWord(char letter)
{
    return TradeStatusWord(TradeStatusFromLetter(letter)).toString();
}

// Hides any trade that the dealer's firm did not capture, so a foreign trade number gives null
// just like a number never given. Every handler that reads or changes a trade looks it up here.
const TTradeRegistry::TTrade* FirmTrade(const TServerSession& session, int no)
{
    const TTradeRegistry::TTrade* trade = session.Server().Trades().Find(no);
    return trade && TTradeRegistry::Concerns(*trade, session.Logon().Firm) ? trade : nullptr;
}

// Names the counterparty in messages: its id when given, otherwise "code (name)". Code ABC and
// name Alpha, for example, give "ABC (Alpha)".
QString CounterpartyText(const TCMCaptureTrade& capture)
{
    if (!capture.CpFirmID.isEmpty())
        return capture.CpFirmID;
    return QStringLiteral("%1 (%2)").arg(capture.CpFirmCode, capture.CpFirmName);
}

// The firms of the system that fit a capture naming its counterparty by code and name.
std::vector<const TFirmConfig*> FirmsNamed(const TServerConfig& config, const TCMCaptureTrade& capture)
{
    // An empty code or name fits every firm. Codes are compared through IdKey against the short
    // name, and names exactly, so a capture giving only a name can fit several firms.
    std::vector<const TFirmConfig*> found;
    for (const TFirmConfig& firm : config.Firms) {
        const bool codeFits = capture.CpFirmCode.isEmpty() || IdKey(firm.ShortName) == IdKey(capture.CpFirmCode);
        const bool nameFits = capture.CpFirmName.isEmpty() || firm.Name == capture.CpFirmName;
        if (codeFits && nameFits)
            found.push_back(&firm);
    }
    return found;
}

// The counterparty firm as the capture names it: a firm of the system by id, or by code and name;
// a code and name that fit no firm of the system name a firm outside it, kept as given (the
// dealer typed a firm the system does not know).
bool ReadCounterpartyFirm(const TServerConfig& config, const TCMCaptureTrade& capture, TTradeRegistry::TTrade& trade,
                          QString& error)
{
    // An id, when given, decides alone: an unknown id fails without trying the code and name.
    if (!capture.CpFirmID.isEmpty()) {
        trade.CpFirm = config.FindFirm(capture.CpFirmID);
        if (!trade.CpFirm)
            error = QStringLiteral("Unknown counterparty firm %1").arg(capture.CpFirmID);
        return trade.CpFirm != nullptr;
    }
    const std::vector<const TFirmConfig*> found = FirmsNamed(config, capture);
    // More than one fit happens when, for example, only a name is given and two firms share it.
    if (found.size() > 1) {
        error = QStringLiteral("The counterparty %1 fits several firms; name it by its id").arg(CounterpartyText(capture));
        return false;
    }
    if (found.size() == 1) {
        trade.CpFirm = found.front();
        return true;
    }
    // Nothing fits both fields. If some firm carries the code, the name contradicts it, and the
    // capture fails rather than record an outside firm whose code clashes with a system firm.
    for (const TFirmConfig& firm : config.Firms) {
        if (IdKey(firm.ShortName) == IdKey(capture.CpFirmCode)) {
            error = QStringLiteral("The code %1 belongs to %2, not to %3").arg(capture.CpFirmCode, firm.Name, capture.CpFirmName);
            return false;
        }
    }
    // A capture giving only a name that fits no system firm is refused, since an outside firm is
    // kept by its code.
    if (capture.CpFirmCode.trimmed().isEmpty()) {
        error = QStringLiteral("The counterparty firm %1 is not one of the system; a firm outside it needs its code")
                    .arg(CounterpartyText(capture));
        return false;
    }
    // CpFirm stays null for an outside firm; Record later shows these two strings instead.
    trade.CpFirmCode = capture.CpFirmCode;
    trade.CpFirmName = capture.CpFirmName;
    return true;
}

// Everything a capture says about the trade, checked; `error` tells what is wrong otherwise.
bool ReadCapture(const TServerSession& session, const TCMCaptureTrade& capture, TTradeRegistry::TTrade& trade,
                 QString& error)
{
    const TDealingServer& server = session.Server();
    // A capture can set only E, F or C; the order letters are not accepted from a dealer.
    if (capture.Status != TTradeRegistry::kExtracted && capture.Status != TTradeRegistry::kConfirmed &&
        capture.Status != TTradeRegistry::kCancelled) {
        error = QStringLiteral("A trade is captured as extracted (E), confirmed (F) or cancelled (C)");
        return false;
    }
    // An empty deal type passes. A code that maps to dtUnknown is refused unless it is the unknown
    // type's own code, compared with SameText.
    if (!capture.DealType.isEmpty() && DealTypeFromCode(capture.DealType) == dtUnknown &&
        !SameText(capture.DealType, DealTypeCodes[dtUnknown])) {
        error = QStringLiteral("Unknown deal type %1").arg(capture.DealType);
        return false;
    }
    // TicketProblem gives an empty text when the ticket suits the deal type; any other text
    // becomes the error.
    if (error = TicketProblem(capture.Ticket, capture.DealType); !error.isEmpty())
        return false;
    if (capture.CpFirmID.isEmpty() && capture.CpFirmCode.isEmpty() && capture.CpFirmName.isEmpty()) {
        error = QStringLiteral("The capture names no counterparty firm");
        return false;
    }
    if (!ReadCounterpartyFirm(server.Config(), capture, trade, error))
        return false;
    // A configured dealer must belong to the resolved counterparty firm. For an outside firm
    // CpFirm is null, so any dealer id fails and such a dealer can only be named.
    if (!capture.CpUserID.isEmpty()) {
        trade.CpUser = server.Config().FindUser(capture.CpUserID);
        if (!trade.CpUser || !trade.CpFirm || IdKey(trade.CpUser->FirmID) != IdKey(trade.CpFirm->ID)) {
            error = QStringLiteral("%1 is not a dealer of %2").arg(capture.CpUserID, CounterpartyText(capture));
            return false;
        }
    } else {
        trade.CpUserName = capture.CpUserName;
        trade.CpUserEmail = capture.CpUserEmail;
    }
    // A positive talk number must name a talk of the dealer's own firm; another firm's talk is
    // reported as unknown. Zero or a negative number means no talk, stored as 0 below.
    if (capture.TalkNo > 0) {
        const TTalkRegistry::TTalk* talk = server.Talks().Find(capture.TalkNo);
        if (!talk || !TTalkRegistry::Concerns(*talk, session.Logon().Firm->ID)) {
            error = QStringLiteral("Unknown talk #%1").arg(capture.TalkNo);
            return false;
        }
    }
    // A capture without a date is today's.
    const QDateTime date = capture.TradeDate.isValid() ? capture.TradeDate
                                                       : QDate::currentDate().startOfDay();
    // A capture without a date gets the start of the current local day.
    trade.TradeDate = EncodeUnixDateTime(date);
    trade.Status = capture.Status;
    trade.DealType = capture.DealType;
    trade.TalkNo = std::max(0, capture.TalkNo);
    trade.Ticket = capture.Ticket;
    return true;
}

// An existing trade the dealer may still change; null with `error` otherwise.
const TTradeRegistry::TTrade* ChangeableTrade(TServerSession& session, int no, QString& error)
{
    // Only an extracted trade can be captured again; confirmed, cancelled and order-stage trades
    // are refused with their status word.
    const TTradeRegistry::TTrade* trade = FirmTrade(session, no);
    if (!trade) {
        error = QStringLiteral("Unknown trade #%1").arg(no);
        return nullptr;
    }
    if (trade->Status != TTradeRegistry::kExtracted) {
        error = QStringLiteral("Trade #%1 is %2 and can no longer be changed").arg(no).arg(StatusWord(trade->Status));
        return nullptr;
    }
    return trade;
}

void HandleCaptureTrade(TServerSession& session, const TKoviChatFrame& request)
{
    const std::optional<TCMCaptureTrade> capture = DecodeBody<TCMCaptureTrade>(request.Content);
    if (!capture) {
        FailTradeCommand(session, request, QStringLiteral("Malformed capture request (%1 bytes, at least %2 expected)")
                                               .arg(request.Length()).arg(TCMCaptureTrade::kHeadSize));
        return;
    }
    TDealingServer& server = session.Server();
    TTradeRegistry::TTrade read;
    QString error;
    const TTradeRegistry::TTrade* existing = nullptr;
    // ChangeableTrade runs only when the capture read cleanly and names a trade, since number 0
    // asks for a new one. Either step sets `error` on failure, so the single check below covers
    // both.
    if (ReadCapture(session, *capture, read, error) && capture->TradeNo != 0)
        existing = ChangeableTrade(session, capture->TradeNo, error);
    if (!error.isEmpty()) {
        FailTradeCommand(session, request, error);
        return;
    }

    // This keeps the capture's number for an update; for a new trade Add gives the number.
    int no = capture->TradeNo;
    try {
        // The fields copied from `existing` are taken before Replace overwrites the stored trade.
        if (existing) {
            // The capturing dealer and the entry time stay; everything the capture says is new.
            read.No = existing->No;
            read.User = existing->User;
            read.Firm = existing->Firm;
            read.EntryDate = existing->EntryDate;
            server.Trades().Replace(read);
        } else {
            read.User = session.Logon().User;
            read.Firm = session.Logon().Firm;
            read.EntryDate = ServerNow();
            no = server.Trades().Add(std::move(read));
        }
    } catch (const EDealingStoreError& e) {
        FailStoredTradeCommand(session, request, e);
        return;
    }
    // The trade was just stored under `no`, so Find returns it.
    const TTradeRegistry::TTrade& trade = *server.Trades().Find(no);
    ReplyText(session, request, existing ? QStringLiteral("Trade #%1 updated").arg(no)
                                         : QStringLiteral("Trade #%1 captured").arg(no), no);
    // A system counterparty is logged by its id and an outside one by its code.
    session.LogEvent(QStringLiteral("trade"), QStringLiteral("trade=%1 user=%2 counterparty=%3 status=%4 deal=%5 talk=%6 new=%7")
                                                  .arg(no)
                                                  .arg(QuotedEventValue(session.Logon().User->ID),
                                                       QuotedEventValue(trade.CpFirm ? trade.CpFirm->ID : trade.CpFirmCode))
                                                  .arg(QChar::fromLatin1(trade.Status))
                                                  .arg(QuotedEventValue(trade.DealType))
                                                  .arg(trade.TalkNo)
                                                  .arg(existing ? QStringLiteral("no") : QStringLiteral("yes")));
    // Other parties hear of the change after the dealer's reply; the order system gets the trade
    // last, and only when GoesToOrderSystem accepts it.
    PushTradeChange(server, no);
    if (TOrderSystem::GoesToOrderSystem(trade))
        server.Orders().Submit(no);
}

void HandleTrades(TServerSession& session, const TKoviChatFrame& request)
{
    // The request's date is not used: the client always sends none.
    if (!DecodeBody<TCMTradesRequest>(request.Content)) {
        // Only the body's size is checked; its contents are ignored.
        FailTradeCommand(session, request, QStringLiteral("Malformed trade-list request (%1 bytes, %2 expected)")
                                               .arg(request.Length()).arg(TCMTradesRequest::kSize));
        return;
    }
    const TTradeRegistry& trades = session.Server().Trades();
    const TFirmConfig* firm = session.Logon().Firm;
    // Paging starts from the header's Address as the sequence cursor. Each page is sized by how
    // many trade records fit, and the firm filter keeps other firms' trades out.
    session.ReplyInPages(request, request.Header.Address, [&trades, firm](int32_t cursor) {
        const TTradeRegistry::TListPage page =
            trades.ChangedAfter(cursor, firm, TPagedReplies::RecordsPerPage(TCMTradeTable::kSize));
        return TPagedReplies::TPage{page.Body, page.Address, page.Last};
    });
}

void HandleTradeBody(TServerSession& session, const TKoviChatFrame& request)
{
    // The trade number travels in the header's Address field; the request has no body to decode.
    const int no = request.Header.Address;
    const TTradeRegistry::TTrade* trade = FirmTrade(session, no);
    if (!trade) {
        FailTradeCommand(session, request, QStringLiteral("Unknown trade #%1").arg(no));
        return;
    }
    // The reply body is the ticket JSON converted to ANSI, which is empty when the trade has no
    // ticket.
    session.Reply(request, ansi::FromUnicode(trade->Ticket), cfOk, no);
}

void HandleCancelTrade(TServerSession& session, const TKoviChatFrame& request)
{
    const std::optional<TCMCancelTrade> cancel = DecodeBody<TCMCancelTrade>(request.Content);
    if (!cancel) {
        FailTradeCommand(session, request, QStringLiteral("Malformed cancel request (%1 bytes, %2 expected)")
                                               .arg(request.Length()).arg(TCMCancelTrade::kSize));
        return;
    }
    const int no = cancel->TradeNo;
    const TTradeRegistry::TTrade* trade = FirmTrade(session, no);
    QString error;
    // The checks run in order: unknown trade, withdrawal already running, an order in some other
    // state such as rejected, withdrawn or matched, then no order at all. Only a trade whose order
    // is placed passes.
    if (!trade)
        error = QStringLiteral("Unknown trade #%1").arg(no);
    else if (trade->Status == TTradeRegistry::kWithdrawingOrder)
        error = QStringLiteral("Order %1 of trade #%2 is already being withdrawn").arg(trade->OrderNo).arg(no);
    else if (trade->Status != TTradeRegistry::kOrderPlaced && trade->OrderNo != 0)
        error = QStringLiteral("Order %1 of trade #%2 is %3 and cannot be withdrawn")
                    .arg(trade->OrderNo).arg(no).arg(StatusWord(trade->Status));
    else if (trade->Status != TTradeRegistry::kOrderPlaced)
        error = QStringLiteral("Trade #%1 (%2) has no placed order to withdraw").arg(no).arg(StatusWord(trade->Status));
    if (!error.isEmpty()) {
        FailTradeCommand(session, request, error);
        return;
    }
    try {
        // Withdraw can throw a store error, which fails the command without logging or pushing a
        // change.
        session.Server().Orders().Withdraw(no);
    } catch (const EDealingStoreError& e) {
        FailStoredTradeCommand(session, request, e);
        return;
    }
    // The reply says only that the withdrawal was requested, not that it is done.
    ReplyText(session, request, QStringLiteral("Withdrawal of order %1 requested").arg(trade->OrderNo), no);
    session.LogEvent(QStringLiteral("trade-cancel"), QStringLiteral("trade=%1 order=%2 user=%3")
                                                         .arg(no)
                                                         .arg(trade->OrderNo)
                                                         .arg(QuotedEventValue(session.Logon().User->ID)));
    PushTradeChange(session.Server(), no);
}

} // namespace

// All four commands need a logged-on session; the handlers rely on this when they dereference the
// logon's user and firm.
void AddTradeCommands(TCommandTable& table)
{
    table.Add(cmCaptureTrade, TCommandAccess::LoggedOnOnly, HandleCaptureTrade);
    table.Add(cmTrades, TCommandAccess::LoggedOnOnly, HandleTrades);
    table.Add(cmTradeBody, TCommandAccess::LoggedOnOnly, HandleTradeBody);
    table.Add(cmCancelTrade, TCommandAccess::LoggedOnOnly, HandleCancelTrade);
}
