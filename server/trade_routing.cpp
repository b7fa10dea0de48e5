/*
 * Refuses trade requests with an error reply and an event line, and sends a changed trade's record
 * to its firm's dealers. Both refusal paths reply first, then log the command's name, the
 * request's address and the quoted reason. The store-failure path shows the dealer a fixed text
 * and keeps the store's own message for the log. PushTradeChange reads the trade from the server's
 * registry and sends it with the registry's current sequence number.
 */
#include "server/trade_routing.h"

#include "server/dealing_server.h"
#include "server/server_session.h"

void FailTradeCommand(TServerSession& session, const TKoviChatFrame& request, const QString& text)
{
    session.ReplyError(request, text);
    session.LogEvent(QStringLiteral("trade-command-failed"),
                     QStringLiteral("command=%1 address=%2 reason=%3")
                         .arg(CommandName(request.MsgType()))
                         .arg(request.Header.Address)
                         .arg(QuotedEventValue(text)));
}

void FailStoredTradeCommand(TServerSession& session, const TKoviChatFrame& request, const EDealingStoreError& error)
{
    session.ReplyError(request, QStringLiteral("Nothing was changed: the server cannot store it"));
    session.LogEvent(QStringLiteral("trade-command-failed"),
                     QStringLiteral("command=%1 address=%2 reason=%3")
                         .arg(CommandName(request.MsgType()))
                         .arg(request.Header.Address)
                         .arg(QuotedEventValue(error.Message())));
}

void PushTradeChange(TDealingServer& server, int tradeNo)
{
    const TTradeRegistry& trades = server.Trades();
    const TTradeRegistry::TTrade* trade = trades.Find(tradeNo);
    // A number the registry does not hold is dropped silently: nothing is pushed and nothing is
    // logged.
    if (!trade)
        return;
    // The single record is encoded as a list of exactly one element.
    const QByteArray body = EncodeList(std::vector<TCMTradeTable>{TTradeRegistry::Record(*trade)});
    // A trade with no capturing firm goes to nobody; pushed is then 0 and the event line is still
    // written.
    const int pushed = trade->Firm ? server.SendToFirm(trade->Firm->ID, cmTrades, body, trades.SeqNum()) : 0;
    server.LogEvent(QStringLiteral("trade-status trade=%1 status=%2 order=%3 seq=%4 pushed=%5")
                        .arg(tradeNo)
                        .arg(QChar::fromLatin1(trade->Status))
                        .arg(trade->OrderNo)
                        .arg(trades.SeqNum())
                        .arg(pushed));
}
