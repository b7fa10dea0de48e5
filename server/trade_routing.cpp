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

void PushTradeChange(TDealingServer& server, int tradeNo)
{
    const TTradeRegistry& trades = server.Trades();
    const TTradeRegistry::TTrade* trade = trades.Find(tradeNo);
    if (!trade)
        return;
    // A trade within one firm names it twice; its dealers get the record once.
    std::vector<const TFirmConfig*> firms{trade->Firm};
    if (trade->CpFirm != trade->Firm)
        firms.push_back(trade->CpFirm);
    int pushed = 0;
    for (const TFirmConfig* firm : firms) {
        const QByteArray body = EncodeList(std::vector<TCMTradeTable>{TTradeRegistry::Record(*trade, firm)});
        pushed += server.SendToFirm(firm->ID, cmTrades, body, trades.SeqNum());
    }
    server.LogEvent(QStringLiteral("trade-status trade=%1 status=%2 order=%3 seq=%4 pushed=%5")
                        .arg(tradeNo)
                        .arg(QChar::fromLatin1(trade->Status))
                        .arg(trade->OrderNo)
                        .arg(trades.SeqNum())
                        .arg(pushed));
}
