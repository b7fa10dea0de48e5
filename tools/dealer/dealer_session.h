#pragma once
// The headless dealer's session: drives the client, turns its events into event lines and the
// user's command lines into requests.

#include "protocol/client.h"

#include <QObject>

#include <functional>

struct TDealerOptions {
    QString Server = QStringLiteral("127.0.0.1");
    QString Service = QStringLiteral("17010");
    QString Market = QStringLiteral("DEAL");
    QString User;
    QString Password;
    QString Language = QStringLiteral("English");
    int Timeout = 30000; // ms for connects and reads
    bool Debug = false;
};

class TDealerSession : public QObject {
public:
    explicit TDealerSession(TDealerOptions options, QObject* parent = nullptr);

    void Connect();
    void HandleCommand(const QString& line);
    void HandleEndOfInput();

    // Called once when the dealer is done: after "quit" or the end of input, once disconnected.
    std::function<void(int exitCode)> OnFinished;

    static QString UserAgent();

private:
    void StateChanged(TChatMarketState state, const EKoviChatTransportError* reason);
    void DataReceived(const TKoviChatFrame& frame);
    void PrintLogonData() const;
    void GetFile(const QString& name);
    void ChangePassword(const QString& oldPassword, const QString& newPassword);
    void Finish();

    TDealerOptions fOptions;
    TKoviChatClient fClient;
    bool fActive = false; // a connection is being made, held or closed
    bool fQuitting = false;
    bool fFinished = false;
};
