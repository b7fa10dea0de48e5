#pragma once
// The headless dealer's session: drives the dealing core, prints a line for each of its events
// and turns the user's command lines into requests.

#include "core/manager.h"
#include "dealer/print_commands.h"
#include "dealer/talk_commands.h"
#include "dealer/trade_commands.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class TDealerRobot;

struct TDealerOptions {
    QString Server = QStringLiteral("127.0.0.1");
    QString Service = QStringLiteral("10100");
    QString User;
    QString Password;
    QString Language = QStringLiteral("English");
    int Timeout = 30000; // ms for connects and reads
    bool Debug = false;
    bool Robot = false;
    int RobotIdleMs = 120000; // a robot ends a talk that stayed quiet this long
};

class TDealerSession : public QObject {
public:
    explicit TDealerSession(TDealerOptions options, QObject* parent = nullptr);
    ~TDealerSession() override;

    void Connect();
    void HandleCommand(const QString& line);
    void HandleEndOfInput();

    // Called once when the dealer is done: after "quit" or the end of input, once disconnected.
    std::function<void(int exitCode)> OnFinished;

    TKoviChatManager& Manager() { return fManager; }

private:
    void WatchClient();
    void WatchManager();
    void WatchTalks();
    void StateChanged(TChatMarketState state, const EKoviChatTransportError* reason);
    void DataReceived(const TKoviChatFrame& frame);
    void PrintLogonData() const;
    void GetFile(const QString& name);
    void ChangePassword(const QString& oldPassword, const QString& newPassword);
    void Logoff();
    // Disconnects once the dealer's talks have ended (or the wait ran out), so the other side
    // sees its talks end cleanly instead of a lost connection.
    void DisconnectWhenTalksEnd();
    void ReconnectLater();
    void Finish();

    TDealerOptions fOptions;
    TKoviChatManager fManager;
    TDealerTalkCommands fTalkCommands;
    TDealerTradeCommands fTradeCommands;
    TDealerPrintCommands fPrintCommands;
    std::unique_ptr<TDealerRobot> fRobot;
    bool fActive = false; // a connection is being made, held or closed
    bool fQuitting = false;
    bool fFinished = false;
    bool fLoggingOff = false; // asked to: a robot logs on again only after a lost connection
    QTimer fTalksEndWait;     // the limit of the wait for the talks to end at a logoff
    QTimer fReconnect;        // a robot's next logon after a lost connection
    int fReconnectDelayMs = 0;
};
