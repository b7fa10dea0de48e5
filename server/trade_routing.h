#pragma once
// What the trade handlers and the order system share: refusing a trade request with an event
// line, and pushing a changed trade to the dealers of the firm that captured it.

#include "server/dealing_store.h"

#include "protocol/data.h"

class TDealingServer;
class TServerSession;

// Answers cfBad with `text` and logs "trade-command-failed".
void FailTradeCommand(TServerSession& session, const TKoviChatFrame& request, const QString& text);
// The same for a change the database did not take: the dealer learns that nothing was stored,
// the event line says why.
void FailStoredTradeCommand(TServerSession& session, const TKoviChatFrame& request, const EDealingStoreError& error);

// Pushes the trade's record as cmTrades (Ref 0, Address the new trade sequence number) to every
// logged-on dealer of the capturing firm, and logs "trade-status".
void PushTradeChange(TDealingServer& server, int tradeNo);
