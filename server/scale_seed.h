#pragma once
// Finished talks and trades made up in bulk between the configured dealers, for the client's
// scale tests and benchmarks: a server that has been busy for a long time, without the wait.

class TDealingServer;

// Adds `talks` finished talks (each with a short body) and `trades` trades, spread over the
// pairs of dealers of different firms; trades name the seeded talks in turn. Logs "seeded".
// With a database, everything is written in one transaction; throws EDealingStoreError, keeping
// nothing in the database, when it cannot be written.
void SeedScaleData(TDealingServer& server, int talks, int trades);
