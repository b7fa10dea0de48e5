#pragma once
// The real client, as a dealer's program uses it, logged on to a local server: for tests that
// check what the dealer ends up with rather than the bytes on the wire.

#include "support/local_server.h"

#include "protocol/client.h"

#include <memory>
#include <vector>

class TDealerClient {
public:
    TDealerClient();
    ~TDealerClient();

    // Finds the server through its UDP port and logs on; false with LastReason when refused.
    bool LogOn(const TLocalServer& server, const QString& market, const QString& user, const QString& password);
    // Logs off and waits until the connection has ended.
    void LogOff();

    // Runs the event loop until `done()` or the time limit; returns done().
    static bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000);

    TKoviChatClient Client;
    QString LastReason;                                    // of the last state change
    std::vector<std::unique_ptr<TKoviChatFrame>> Unclaimed; // what reached OnDataReceived
};
