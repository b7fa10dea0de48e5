#pragma once
// The local dealing server: answers discovery probes over UDP, accepts dealers' TCP connections
// and keeps the registry of their sessions, all on the event loop of the thread that owns it.
// Whatever later needs to reach dealers (firm status, rings, talk messages, trade updates) goes
// through the registry: find the sessions of a firm, or push an async message to them.

#include "server/call_board.h"
#include "server/command_table.h"
#include "server/firm_status.h"
#include "server/dealing_store.h"
#include "server/order_system.h"
#include "server/party_directory.h"
#include "server/password_store.h"
#include "server/server_config.h"
#include "server/server_files.h"
#include "server/talk_registry.h"
#include "server/trade_registry.h"

#include "protocol/data.h"

#include <QHostAddress>
#include <QObject>

#include <map>
#include <memory>
#include <vector>

class QTcpSocket;
class QUdpSocket;
class TConnectionListener;
class TServerSession;

struct TServerOptions {
    QHostAddress ListenAddress{QHostAddress::LocalHost};
    quint16 TcpPort = 10100; // 0 picks a free port
    quint16 UdpPort = 10100;
    bool Hello = true;       // greet with cmAsyncHello and a salt (enables the hashed logon)
    int HelloDelayMs = 100;  // grace period before the greeting, see TServerSession
    int LogonTimeoutMs = 10000;   // a connection that has not logged on by then is closed
    int MaxPendingPerAddress = 16; // connections from one address that have not logged on yet
    int AcceptPauseMs = 500;      // no accepting for this long when the process is out of descriptors
};

// Event-line values that come from outside (user ids, texts) are quoted, so a line always splits
// cleanly into `event key=value ...` whatever a client sent.
QString QuotedEventValue(const QString& value);

class TDealingServer : public QObject {
    Q_OBJECT
public:
    // `config` must have passed TServerConfig::Validate.
    TDealingServer(TServerConfig config, TServerOptions options, QObject* parent = nullptr);
    ~TDealingServer() override;

    // Takes the server's data from `store` and keeps every change there from now on; without a
    // store, everything lives in memory for the run. The configured firms and dealers are
    // recorded, the talks and trades taken up where the last run left them (orders on their way
    // go on). `stateFile` is an earlier version's password file (see TPasswordStore::Load).
    // Call once, before Start. Returns a note for the operator, empty when there is nothing to
    // say; throws EDealingStoreError when the database cannot be read or written.
    QString OpenData(std::unique_ptr<TDealingStore> store, const QString& stateFile);
    // Null when the data lives in memory only.
    TDealingStore* Store() const { return fStore.get(); }

    // Binds both ports. False with a readable reason when a port cannot be bound.
    bool Start(QString* error);
    quint16 TcpPort() const;
    quint16 UdpPort() const;

    const TServerConfig& Config() const { return fConfig; }
    const TServerOptions& Options() const { return fOptions; }
    const TCommandTable& Commands() const { return fCommands; }
    TAccessMode AccessMode() const { return fAccessMode; }
    const TFirmStatusBoard& FirmStatus() const { return fFirmStatus; }
    TServerFiles& Files() { return fFiles; }
    TPasswordStore& Passwords() { return fPasswords; }
    const TPasswordStore& Passwords() const { return fPasswords; }
    TCallBoard& Calls() { return fCalls; }
    TTalkRegistry& Talks() { return fTalks; }
    const TTalkRegistry& Talks() const { return fTalks; }
    TTradeRegistry& Trades() { return fTrades; }
    const TTradeRegistry& Trades() const { return fTrades; }
    TOrderSystem& Orders() { return *fOrders; }

    // Sets the mode that logon replies carry and tells every logged-on dealer; returns how many.
    int SetAccessMode(TAccessMode mode);

    // Brings the firm's online state up to date after one of its dealers logged on or left: a
    // firm is online while at least one of its dealers is logged on. A change is pushed to every
    // logged-on dealer except `cause`, the dealer whose logon made it, who asks for the whole
    // table right after logging on anyway.
    void UpdateFirmStatus(const QString& firmID, const TServerSession* cause = nullptr);

    // Unique for every logon while this server runs, and unlikely to repeat across runs.
    qint64 NewSessionID() { return ++fLastSessionID; }

    // Every open connection, in the order they were accepted.
    std::vector<TServerSession*> Sessions() const;
    // The logged-on sessions of one firm (a firm may have several dealers online).
    std::vector<TServerSession*> FirmSessions(const QString& firmID) const;
    // Pushes an unsolicited message to every logged-on dealer of a firm; returns how many got it.
    int SendToFirm(const QString& firmID, TChatMsgType type, const QByteArray& body, int32_t address = 0);
    int SendToAllDealers(TChatMsgType type, const QByteArray& body, int32_t address = 0,
                         const TServerSession* except = nullptr);

    // One line per event: "<event> key=value ...". Emitted on the server's thread.
    void LogEvent(const QString& line);

Q_SIGNALS:
    void EventLogged(const QString& line);

private:
    void OnNewConnection(QTcpSocket* socket);
    int PendingFrom(const QHostAddress& address) const;
    void OnDatagrams();
    void OnSessionClosed(TServerSession* session);

    TServerConfig fConfig;
    TServerOptions fOptions;
    TCommandTable fCommands;
    TAccessMode fAccessMode = amNormal;
    std::unique_ptr<TDealingStore> fStore;
    TPartyDirectory fParties;
    TFirmStatusBoard fFirmStatus;
    TServerFiles fFiles;
    TPasswordStore fPasswords;
    TCallBoard fCalls;
    TTalkRegistry fTalks;
    TTradeRegistry fTrades;
    TOrderSystem* fOrders; // child
    TConnectionListener* fTcp = nullptr; // child
    QUdpSocket* fUdp = nullptr;
    std::map<int, TServerSession*> fSessions; // by connection number
    int fLastConnectionID = 0;
    qint64 fLastSessionID = 0;
    QByteArray fProbe;
};
