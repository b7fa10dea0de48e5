/*
 * Owns the server's configuration, stores and registries, the TCP listener, the UDP socket and the
 * map of live sessions keyed by connection number. The constructor fills the command table from
 * every command family. OpenData runs before Start, which binds both ports and only then wires
 * their signals. Each accepted socket becomes a TServerSession that is registered at once. When
 * its Closed signal arrives on a later event-loop pass, the session is removed, its calls are
 * ended and its firm's status is refreshed. Pushes to dealers walk the registry and skip sessions
 * that are not logged on or are closing.
 */
#include "server/dealing_server.h"

#include "server/call_commands.h"
#include "server/call_routing.h"
#include "server/connection_listener.h"
#include "server/server_bodies.h"
#include "server/server_session.h"
#include "server/trade_routing.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

// Backslashes are escaped first, so the backslashes added for quotes and line breaks are not
// doubled again. For example, a"b becomes "a\"b", and a real line break becomes the two characters
// \n.
QString QuotedEventValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    quoted.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    return u'"' + quoted + u'"';
}

// Members are initialized in their declaration order, so fConfig is ready before fParties,
// fFirmStatus and fFiles read from it. fTrades likewise exists before fOrders receives it.
TDealingServer::TDealingServer(TServerConfig config, TServerOptions options, QObject* parent)
    : QObject(parent), fConfig(std::move(config)), fOptions(std::move(options)), fParties(fConfig),
      fFirmStatus(fConfig.Firms),
      fFiles(fConfig.Files.Folder, {fConfig.FilesMarketID(), fConfig.Files.FirmShortName, fConfig.Files.UserName}),
      fOrders(new TOrderSystem(
          fConfig.OrderSystem, fTrades, [this](int tradeNo) { PushTradeChange(*this, tradeNo); },
          [this](int tradeNo, const QString& reason) {
              // The order system reports storage failures through this callback with the trade
              // number. Trade changes go to dealers through PushTradeChange.
              LogEvent(QStringLiteral("storage-error trade=%1 reason=%2").arg(tradeNo).arg(QuotedEventValue(reason)));
          },
          this)),
      fProbe(DiscoveryProbe())
{
    // Each family fills its own message types. A type added by two families would keep the later
    // handler, since Add replaces.
    AddConnectionCommands(fCommands);
    AddFirmCommands(fCommands);
    AddFileCommands(fCommands);
    AddAccountCommands(fCommands);
    AddCallCommands(fCommands);
    AddTalkCommands(fCommands);
    AddTradeCommands(fCommands);
    // Seeded from the clock so that a restarted server does not hand out the ids of the last run.
    fLastSessionID = QDateTime::currentSecsSinceEpoch() << 20;
}

// Sessions are children of the server, so QObject deletes them only after this body has run and
// the members are destroyed.
TDealingServer::~TDealingServer()
{
    // Sessions die with the server; they must not report back into a server being destroyed.
    for (const auto& [id, session] : fSessions)
        session->disconnect(this);
}

QString TDealingServer::OpenData(std::unique_ptr<TDealingStore> store, const QString& stateFile)
{
    // The server takes ownership of the store. A null store keeps all data in memory.
    fStore = std::move(store);
    if (fStore) {
        // Firms and dealers of earlier configurations keep their names in old talks and trades.
        for (TDealingStore::TFirmRow& firm : fStore->Firms())
            fParties.AddFormerFirm({firm.ID, firm.Name, firm.ShortName});
        // Only id, firm, name and email are known for former users, so the rest of each
        // TUserConfig keeps its defaults.
        for (TDealingStore::TUserRow& row : fStore->Users()) {
            TUserConfig user;
            user.ID = row.ID;
            user.FirmID = row.FirmID;
            user.Name = row.Name;
            user.Email = row.Email;
            fParties.AddFormerUser(std::move(user));
        }
        // All configured firms and users are written in one transaction, which is committed only
        // after every row has been saved.
        TDealingStore::TTransaction transaction(*fStore);
        for (const TFirmConfig& firm : fConfig.Firms)
            fStore->SaveFirm({firm.ID, firm.Name, firm.ShortName});
        for (const TUserConfig& user : fConfig.Users)
            fStore->SaveUser({user.ID, user.FirmID, user.Name, user.Email});
        transaction.Commit();
    }
    // Passwords load even without a store, with a null pointer. They load after the configured
    // users have been recorded.
    const QString note = fPasswords.Load(fStore.get(), stateFile);
    if (fStore) {
        // Talks and trades are loaded after the former firms and users have been added to
        // fParties, so old entries still find their parties.
        fTalks.Load(*fStore, fParties, ServerNow(), [this](const QString& reason) {
            LogEvent(QStringLiteral("storage-error reason=") + QuotedEventValue(reason));
        });
        fTrades.Load(*fStore, fParties);
        // Orders resume only after fTrades has been loaded, since the order system works on those
        // trades.
        fOrders->Resume();
    }
    return note;
}

// On either bind failure both sockets are deleted and their pointers reset, so TcpPort and UdpPort
// report 0 afterwards.
bool TDealingServer::Start(QString* error)
{
    const QString address = fOptions.ListenAddress.toString();
    fTcp = new TConnectionListener(fOptions.AcceptPauseMs, this);
    QString reason;
    if (!fTcp->Listen(fOptions.ListenAddress, fOptions.TcpPort, &reason)) {
        *error = QStringLiteral("cannot listen on TCP %1:%2: %3").arg(address).arg(fOptions.TcpPort).arg(reason);
        delete fTcp;
        fTcp = nullptr;
        return false;
    }
    fUdp = new QUdpSocket(this);
    // Without DontShareAddress a second server could bind the same UDP port and steal probes.
    if (!fUdp->bind(fOptions.ListenAddress, fOptions.UdpPort, QAbstractSocket::DontShareAddress)) {
        *error = QStringLiteral("cannot bind UDP %1:%2: %3").arg(address).arg(fOptions.UdpPort).arg(fUdp->errorString());
        delete fUdp;
        fUdp = nullptr;
        delete fTcp;
        fTcp = nullptr;
        return false;
    }
    // Signals are connected only after both ports are bound, so no connection or probe is handled
    // on a half-started server.
    connect(fTcp, &TConnectionListener::Accepted, this, &TDealingServer::OnNewConnection);
    connect(fTcp, &TConnectionListener::Paused, this, [this](const QString& reason) {
        LogEvent(QStringLiteral("accept-paused reason=%1 ms=%2").arg(QuotedEventValue(reason)).arg(fOptions.AcceptPauseMs));
    });
    connect(fUdp, &QUdpSocket::readyRead, this, &TDealingServer::OnDatagrams);
    return true;
}

quint16 TDealingServer::TcpPort() const
{
    return fTcp ? fTcp->Port() : 0;
}

quint16 TDealingServer::UdpPort() const
{
    return fUdp ? fUdp->localPort() : 0;
}

// The map is ordered by connection number, which grows with every accepted connection, so this is
// accept order.
std::vector<TServerSession*> TDealingServer::Sessions() const
{
    std::vector<TServerSession*> result;
    result.reserve(fSessions.size());
    for (const auto& [id, session] : fSessions)
        result.push_back(session);
    return result;
}

std::vector<TServerSession*> TDealingServer::FirmSessions(const QString& firmID) const
{
    const QString key = IdKey(firmID);
    std::vector<TServerSession*> result;
    for (const auto& [id, session] : fSessions) {
        // Closing sessions are skipped, so a dealer on the way out no longer keeps the firm
        // online.
        if (session->IsLoggedOn() && !session->IsClosing() && IdKey(session->Logon().Firm->ID) == key)
            result.push_back(session);
    }
    return result;
}

int TDealingServer::SendToFirm(const QString& firmID, TChatMsgType type, const QByteArray& body, int32_t address)
{
    const auto sessions = FirmSessions(firmID);
    for (TServerSession* session : sessions)
        session->SendAsync(type, body, address);
    return int(sessions.size());
}

int TDealingServer::SendToAllDealers(TChatMsgType type, const QByteArray& body, int32_t address,
                                     const TServerSession* except)
{
    int sent = 0;
    for (const auto& [id, session] : fSessions) {
        if (session != except && session->IsLoggedOn() && !session->IsClosing()) {
            session->SendAsync(type, body, address);
            ++sent;
        }
    }
    return sent;
}

// The mode is stored before the push, so replies to later logons already carry the new mode.
int TDealingServer::SetAccessMode(TAccessMode mode)
{
    fAccessMode = mode;
    return SendToAllDealers(cmAsyncAccMode, TCMAsyncAccMode{AccessModeLetter(mode)}.Encode());
}

void TDealingServer::UpdateFirmStatus(const QString& firmID, const TServerSession* cause)
{
    const bool online = !FirmSessions(firmID).empty();
    // Set returns false when the state did not change, and then nothing is pushed or logged. For
    // example, a second dealer logging on for a firm already online changes nothing.
    if (!fFirmStatus.Set(firmID, online))
        return;
    const TCMFirmStatusTable record = fFirmStatus.Record(firmID);
    // The board's sequence number travels in the message's address field.
    const int sent = SendToAllDealers(cmFirmStatus, EncodeList(std::vector<TCMFirmStatusTable>{record}),
                                      fFirmStatus.SeqNum(), cause);
    LogEvent(QStringLiteral("firm-status firm=%1 online=%2 seq=%3 pushed=%4")
                 .arg(QuotedEventValue(record.FirmID), online ? QStringLiteral("yes") : QStringLiteral("no"))
                 .arg(fFirmStatus.SeqNum())
                 .arg(sent));
}

void TDealingServer::LogEvent(const QString& line)
{
    Q_EMIT EventLogged(line);
}

void TDealingServer::OnNewConnection(QTcpSocket* socket)
{
    // Connections that never log on must not use up what dealers need.
    const QHostAddress address = socket->peerAddress();
    // The check comes before a session exists, so the refused connection is not counted itself.
    // With the default limit of 16, the 17th connection from one address that has not logged on is
    // aborted.
    if (PendingFrom(address) >= fOptions.MaxPendingPerAddress) {
        LogEvent(QStringLiteral("connection-refused peer=%1:%2 reason=\"%3 connections from this address are not logged on\"")
                     .arg(address.toString())
                     .arg(socket->peerPort())
                     .arg(fOptions.MaxPendingPerAddress));
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Talk messages are relayed one by one as they come; none may wait for Nagle's algorithm.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The counter is pre-incremented, so the first connection gets number 1.
    auto* session = new TServerSession(socket, ++fLastConnectionID, *this);
    // As a child of the server, the session is deleted with it if it is still open.
    session->setParent(this);
    fSessions.emplace(session->ConnectionID(), session);
    // Queued: a socket may report its end from inside a write, while the registry is being
    // walked to push a message to every dealer.
    connect(session, &TServerSession::Closed, this, &TDealingServer::OnSessionClosed, Qt::QueuedConnection);
    session->LogEvent(QStringLiteral("connected"), QStringLiteral("peer=") + session->Peer());
}

int TDealingServer::PendingFrom(const QHostAddress& address) const
{
    // Only sessions that are neither logged on nor closing count against an address.
    int pending = 0;
    for (const auto& [id, session] : fSessions)
        if (!session->IsLoggedOn() && !session->IsClosing() && session->PeerAddress().isEqual(address))
            ++pending;
    return pending;
}

void TDealingServer::OnDatagrams()
{
    // All queued datagrams are drained in one pass, because readyRead is emitted once for the
    // batch.
    while (fUdp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = fUdp->receiveDatagram();
        // Anything but the exact probe is someone else's traffic and gets no answer.
        if (datagram.data() != fProbe)
            continue;
        // The answer carries the bound TCP port and goes back to the probe's sender address and
        // port.
        fUdp->writeDatagram(DiscoveryAnswer(TcpPort()), datagram.senderAddress(), quint16(datagram.senderPort()));
        LogEvent(QStringLiteral("probe from=%1:%2").arg(datagram.senderAddress().toString()).arg(datagram.senderPort()));
    }
}

void TDealingServer::OnSessionClosed(TServerSession* session)
{
    // A session already removed gives 0 here, and the handler returns, so a repeated Closed never
    // logs or deletes it twice.
    if (fSessions.erase(session->ConnectionID()) == 0)
        return;
    QString details;
    if (session->IsLoggedOn()) {
        details = QStringLiteral("user=") + QuotedEventValue(session->Logon().User->ID);
        // The dealer's calls are ended before the firm's status is recomputed.
        EndCallsOf(*session);
        // A dealer who drops without logging off leaves his firm too.
        UpdateFirmStatus(session->Logon().Firm->ID);
    }
    session->LogEvent(QStringLiteral("disconnected"), details);
    // deleteLater defers the deletion to the event loop, after this handler returns.
    session->deleteLater();
}
