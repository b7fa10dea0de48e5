#pragma once
// The headless dealer's session: owns the connection, turns its notifications into event lines
// and the user's command lines into actions.

#include "protocol/transport.h"

#include <QObject>

#include <functional>
#include <memory>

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

class TDealerSession : public QObject, private TKoviChatTransport::IListener {
public:
    explicit TDealerSession(TDealerOptions options, QObject* parent = nullptr);
    ~TDealerSession() override;

    void Connect();
    void HandleCommand(const QString& line);
    void HandleEndOfInput();

    // Called once when the dealer is done: after "quit" or the end of input, once disconnected.
    std::function<void(int exitCode)> OnFinished;

    static QString UserAgent();

private:
    void StateChanged(TKoviChatTransport* sender, TChatMarketState state,
                      std::unique_ptr<EKoviChatTransportError> reason) override;
    void DataReceived(TKoviChatTransport* sender, std::unique_ptr<TKoviChatFrame> frame) override;

    void Disconnect();
    void Finish();
    void PrintLogonData(const TKoviChatFrame& frame) const;

    TDealerOptions fOptions;
    std::unique_ptr<TKoviChatTransport> fTransport;
    bool fQuitting = false;
    bool fFinished = false;
};
