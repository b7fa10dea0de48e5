#pragma once
// What the trade handlers and the order system share: refusing a trade request with an event
// line, and pushing a changed trade to the dealers of both its firms.

#include "protocol/data.h"

class TDealingServer;
class TServerSession;

// Answers cfBad with `text` and logs "trade-command-failed".
void FailTradeCommand(TServerSession& session, const TKoviChatFrame& request, const QString& text);

// Pushes the trade's record as cmTrades (Ref 0, Address the new trade sequence number) to every
// logged-on dealer of its two firms, each firm seeing it from its own side, and logs
// "trade-status".
void PushTradeChange(TDealingServer& server, int tradeNo);
