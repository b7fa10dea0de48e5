/*
 * Drives the dealing-server connection and the market lookup, each on its own QThread. FindServer
 * sends a UDP probe to every configured address and falls back to the first one. The transport
 * then opens a TCP socket and logs on, with a hashed body when a greeting came and a plain one
 * otherwise. It then loops, reading one frame and sending one queued message per turn, until
 * interrupted, and logs off. Other threads only push encoded messages into fQueue under fLock and
 * wake the socket. Only the worker creates and releases fSocket, under the same lock, so Terminate
 * and SetTimeout can reach it from outside. Every state change, frame and market list is posted to
 * fInbox for the main thread.
 */
#include "protocol/transport.h"

#include "diag/debug_console.h"
#include "diag/logging.h"
#include "protocol/ansi.h"
#include "protocol/data_bodies.h"
#include "protocol/data_dump.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QTime>

#include <chrono>

#include <arpa/inet.h>

using namespace transport_errors;

namespace {

// Refs of the frames the transport sends itself; Logon and Logoff read and drop every reply until
// one with the matching type and ref arrives.
constexpr int32_t kLogonRef = 1;
constexpr int32_t kLogoffRef = 2;
constexpr int32_t kHeartbeatRef = 4;

// 32-bit millisecond tick; differences stay right across the wrap-around.
uint32_t TickCount()
{
    // Only the low 32 bits are kept; SendHeartbeat subtracts in unsigned arithmetic, so e.g. 5 -
    // 0xFFFFFFFE gives 7 across the wrap.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Upper-case hex without padding, e.g. 255 gives "FF"; the traces print it after a '$'.
QString Hex(uint32_t value) { return QString::number(value, 16).toUpper(); }

QString FlagsText(const TKoviChatFrame& frame)
{
    // A failure adds the frame's own text; any unnamed flag prints as two hex digits, e.g. 5 gives
    // "$05".
    switch (frame.Header.Flags) {
    case cfOk: return QStringLiteral("Ok");
    case cfBad: return QStringLiteral("Failed with \"") + frame.ToString() + u'"';
    case cfConfirm: return QStringLiteral("Confirm");
    default: return u'$' + QStringLiteral("%1").arg(frame.Header.Flags, 2, 16, QLatin1Char('0')).toUpper();
    }
}

} // namespace

// Wall-clock time with milliseconds, e.g. "09:05:01.250", put in brackets at the start of each
// trace line.
QString TraceTime() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")); }

// ---- TKoviChatThread -------------------------------------------------------------------------

TKoviChatThread::TKoviChatThread(int timeout, QString serverIP, QString service)
    : fServerIP(std::move(serverIP)), fService(std::move(service)), fTimeout(timeout)
{
}

TKoviChatThread::~TKoviChatThread()
{
    // Inside a base destructor the virtual call reaches only the base Terminate; the transport's
    // own destructor has already woken its socket before this runs.
    Terminate();
    wait();
}

void TKoviChatThread::WaitDelivering()
{
    // Alternates waiting on the inbox and flushing it, so the worker's last notifications reach
    // their handlers while it still runs.
    while (isRunning()) {
        fInbox.WaitForWork(10);
        fInbox.Flush();
    }
    wait();
    // Delivers whatever was posted between the last check of isRunning and the thread's end.
    fInbox.Flush();
}

bool TKoviChatThread::FindServer(QString& errorText)
{
    fHost.clear();
    fPort.clear();
    QStringList addresses;
    for (const QString& item : fServerIP.split(u','))
        if (!item.trimmed().isEmpty())
            addresses << item.trimmed();
    try {
        const QByteArray probe = DiscoveryProbe();
        // An empty port binds the probe socket to port 0, so the system picks a free local port.
        TZUdpSocket udp{QString()};
        udp.SetTimeout(fTimings.DiscoveryWait);
        // Each round probes every address, then waits for one answer; with the defaults of 3
        // attempts of 2000 ms the search lasts about 6 s before the fallback.
        for (int attempt = 0; attempt < fTimings.DiscoveryAttempts; ++attempt) {
            for (const QString& address : addresses)
                udp.SendTo(probe.constData(), kDiscoveryProbeSize, address, fService);
            char answer[kDiscoveryAnswerSize];
            sockaddr_in from{};
            const int n = udp.RecvFrom(answer, kDiscoveryAnswerSize, from);
            // An answer counts only with the exact answer size and the probe as its prefix; the
            // host is the datagram's sender, and the port comes from the big-endian bytes after
            // the prefix.
            if (n == kDiscoveryAnswerSize && std::memcmp(answer, probe.constData(), kDiscoveryProbeSize) == 0) {
                fHost = FormatIPv4(ntohl(from.sin_addr.s_addr));
                fPort = QString::number(uint16_t(ReadBE16(answer + kDiscoveryProbeSize)));
                return true;
            }
        }
        // With no configured address there is nothing to fall back on; errorText stays unchanged.
        if (addresses.isEmpty())
            return false;
        fHost = addresses.front();
        fPort = fService;
        return true;
    } catch (const std::exception& e) {
        // The leading line break puts the cause on its own line after the NoServer text that run
        // prepends.
        errorText = QStringLiteral("\r\n%1: %2").arg(ExceptionClassName(e), ExceptionMessage(e));
        return false;
    }
}

std::unique_ptr<TZSocket> TKoviChatThread::OpenSocket()
{
    // resolveNumericIp false keeps a dotted address as it is; a timeout of 0 makes ConnectWithin
    // use a plain blocking connect.
    auto socket = std::make_unique<TZSocket>(fHost, fPort, false, fTimeout.load());
    socket->SetTimeout(fTimeout);
    return socket;
}

// ---- TKoviChatTransport ----------------------------------------------------------------------

TKoviChatTransport::TKoviChatTransport(IListener* listener, int timeout, QString serverIP, QString service,
                                       QString marketID, QString userID, QString password, QString language,
                                       QString userAgent)
    : TKoviChatThread(timeout, std::move(serverIP), std::move(service)),
      fMarketID(std::move(marketID)), fUserID(std::move(userID)), fPassword(std::move(password)),
      fLanguage(std::move(language)), fUserAgent(std::move(userAgent)), fListener(listener),
      fDebugMode(HasCommandLineSwitch(QStringLiteral("debug")))
{
    setObjectName(QStringLiteral("KoviChatTransport"));
}

TKoviChatTransport::~TKoviChatTransport()
{
    // Terminate before wait: without the wake-up the worker could sit in its receive wait for up
    // to IdleWait ms.
    Terminate();
    wait();
}

void TKoviChatTransport::Terminate()
{
    // The flag is set before the wake-up, so the woken worker sees it in its loop condition;
    // without a socket the flag alone is left for the loop to check.
    requestInterruption();
    std::lock_guard lock(fLock);
    if (fSocket)
        fSocket->Wakeup();
}

void TKoviChatTransport::SetTimeout(int ms)
{
    // fTimeout is atomic and set outside the lock; the lock only keeps the socket from being
    // released during the call, and a later socket takes the value in OpenSocket.
    fTimeout = ms;
    std::lock_guard lock(fLock);
    if (fSocket)
        fSocket->SetTimeout(ms);
}

bool TKoviChatTransport::Write(TChatMsgType msgType, const char* buffer, int length, int32_t address,
                               int32_t userRef, int maxQueueLen)
{
    // Encoded before taking the lock, so other threads wait only for the queue check.
    QByteArray message = BuildMessage(msgType, buffer, length, address, userRef);
    std::lock_guard lock(fLock);
    const int queued = int(fQueue.size());
    // maxQueueLen -1 turns this drop off; with 0 a message is dropped as soon as one other waits.
    if (maxQueueLen >= 0 && queued > maxQueueLen)
        return false;
    // More than 10 waiting messages raise instead of queueing; in debug mode the text lists each
    // waiting type, read from byte 8 of its encoded header, as SendQueued does.
    if (queued > 10) {
        QString text = E10QueueFull();
        if (fDebugMode) {
            text += QStringLiteral("\r\nMsgType: %1").arg(CommandName(msgType));
            for (int i = 0; i < queued; ++i)
                text += QStringLiteral("\r\nQueue[%1]: %2").arg(i).arg(CommandName(uint8_t(fQueue[size_t(i)][8])));
        }
        throw EKoviChatTransportError(text);
    }
    fQueue.push_back(std::move(message));
    // Without a socket the message stays queued and goes out after the logon; false only tells the
    // caller nothing was sent yet.
    if (!fSocket)
        return false;
    fSocket->Wakeup();
    return true;
}

QByteArray TKoviChatTransport::HashPassword(const QString& password, bool applySalt) const
{
    // First round: MD5 of the UTF-8 password followed by the UTF-8 user id.
    const QByteArray d1 = QCryptographicHash::hash(QByteArray(password.toUtf8() + fUserID.toUtf8()),
                                                   QCryptographicHash::Md5);
    if (!applySalt)
        return d1;
    // Second round: MD5 of fSalt, set by Logon from the greeting, followed by the 16-byte first
    // digest.
    return QCryptographicHash::hash(QByteArray(fSalt + d1), QCryptographicHash::Md5);
}

void TKoviChatTransport::run()
{
    try {
        // Reported before discovery, so the listener learns of the attempt before the probe's
        // wait.
        SetState(msConnecting);
        QString findError;
        if (FindServer(findError)) {
            std::unique_ptr<TZSocket> socket = OpenSocket();
            {
                std::lock_guard lock(fLock);
                // Handed over under fLock, so Terminate, Write and SetTimeout see either no socket
                // or a whole one.
                fSocket = std::move(socket);
            }
            try {
                if (Logon()) {
                    do {
                        ReceiveMessage();
                        // At most one message per turn; a heartbeat is considered only when the
                        // queue was empty (-1).
                        if (SendQueued() < 0)
                            SendHeartbeat();
                    } while (!isInterruptionRequested());
                    Logoff();
                }
            } catch (...) {
                // Released before rethrowing so the outer handler records the error with no socket
                // left open.
                ReleaseSocket();
                throw;
            }
            ReleaseSocket();
        } else {
            fErrorMsg = NoServer() + u' ' + findError;
        }
    } catch (const std::exception& e) {
        fErrorMsg = ExceptionMessage(e);
        LogException(e, true);
    }
    // Reached after success and after any caught std::exception, so the listener gets
    // msDisconnected with fErrorMsg as reason.
    SetState(msDisconnected);
}

void TKoviChatTransport::ReleaseSocket()
{
    std::lock_guard lock(fLock);
    fSocket.reset();
}

QByteArray TKoviChatTransport::LogonBody() const
{
    // A null salt means no greeting arrived: the plain body carries the password itself. A
    // non-null salt, even an empty one, selects the hashed body with the version, the first
    // language character in ANSI (or a zero byte) and the user agent.
    if (!fSalt.isNull()) {
        const QByteArray language = ansi::FromUnicode(fLanguage.left(1));
        return TCMLogonHashed{kProtocolVersionMajor, kProtocolVersionMinor, fMarketID, fUserID,
                              HashPassword(fPassword, true), language.isEmpty() ? '\0' : language[0], fUserAgent}
            .Encode();
    }
    return TCMLogonPlain{fMarketID, fUserID, fPassword}.Encode();
}

bool TKoviChatTransport::Logon()
{
    // Null when no frame arrived within HelloWait; a first frame of another type is dropped here.
    std::unique_ptr<TKoviChatFrame> hello = WaitFrame(fTimings.HelloWait);
    fSalt = QByteArray();
    if (hello && hello->MsgType() == cmAsyncHello)
        fSalt = hello->Content.isNull() ? QByteArray("") : hello->Content; // an empty salt still means hashed
    {
        // The logon goes first even when something was queued before the connection existed:
        // the server answers nothing else before it.
        std::lock_guard lock(fLock);
        fQueue.push_front(BuildMessage(cmLogon, LogonBody(), 0, kLogonRef));
    }
    // Sends only the logon, as SendQueued writes one message per call.
    SendQueued();

    std::unique_ptr<TKoviChatFrame> reply;
    // Ends only when the logon reply arrives or ReadFrame raises.
    do
        reply = ReadFrame();
    while (reply->MsgType() != cmLogon || reply->Header.Ref != kLogonRef);

    if (reply->Success()) {
        CheckMessageSize(*reply);
        NotifyDataReceived(std::move(reply));
        SetState(msConnected);
    } else {
        // A refusal keeps the server's text; any other failing reply gives E09 with its type.
        // SetState passes fErrorMsg on as the reason.
        fErrorMsg = reply->Header.Flags == cfBad ? reply->ToString() : E09UnknownType(reply->MsgType());
    }
    // False keeps run out of the message loop; it then releases the socket.
    return fState == msConnected;
}

void TKoviChatTransport::Logoff()
{
    SetState(msDisconnecting);
    {
        // Like the logon, the logoff is never refused by the queue's limit: a full queue must not
        // turn a clean end into a reset.
        std::lock_guard lock(fLock);
        fQueue.push_back(BuildMessage(cmLogoff, nullptr, 0, 0, kLogoffRef));
    }
    // Everything queued before the logoff leaves; what the main thread queues after it would reach
    // a server that closes the connection once it answered the logoff, and fail the clean end.
    int sent;
    // Stops after the logoff itself went out, or when the queue is empty (-1).
    do
        sent = SendQueued();
    while (sent >= 0 && sent != cmLogoff);
    std::unique_ptr<TKoviChatFrame> reply;
    // Frames still in flight before the logoff reply are read and dropped.
    do
        reply = ReadFrame();
    while (reply->MsgType() != cmLogoff || reply->Header.Ref != kLogoffRef);
}

void TKoviChatTransport::ReceiveMessage()
{
    // Messages still waiting to be sent, or a stop request, must not sit out the idle wait:
    // several wake-ups may have been consumed by one wait.
    bool pending = isInterruptionRequested();
    {
        std::lock_guard lock(fLock);
        pending = pending || !fQueue.empty();
    }
    // With pending work the wait becomes a poll; ReadSelect also returns false when it consumed a
    // wake-up, and run moves on to SendQueued.
    if (!fSocket->ReadSelect(pending ? 0 : fTimings.IdleWait, true))
        return;
    std::unique_ptr<TKoviChatFrame> frame = ReadFrame();
    ValidateFrame(*frame);
    // Frames reach the main thread in the order they were read.
    NotifyDataReceived(std::move(frame));
}

int TKoviChatTransport::SendQueued()
{
    QByteArray message;
    {
        std::lock_guard lock(fLock);
        if (fQueue.empty())
            return -1;
        // The message stays at the front while it is written outside the lock, so a slow send does
        // not block Write, and a write that raises leaves it queued.
        message = fQueue.front();
    }
    // Byte 8 of the encoded header holds the type; it is returned so Logoff can tell when its own
    // message left.
    const int msgType = uint8_t(message[8]);
    // Stamped before the write, so idleness is measured from the last attempt.
    fLastWriteTime = TickCount();
    fSocket->WriteBuffer(message.constData(), int(message.size()));
    if (fDebugMode)
        TraceSent(message);
    std::lock_guard lock(fLock);
    fQueue.pop_front();
    return msgType;
}

bool TKoviChatTransport::SendHeartbeat()
{
    // Sends only after more than fHeartbeatTimeout ms without a write, e.g. with 10000 once 10001
    // ms have passed.
    if (TickCount() - fLastWriteTime <= uint32_t(fHeartbeatTimeout.load()))
        return false;
    // -1 lets the heartbeat past the queue limit; SendQueued then writes the oldest waiting
    // message.
    Write(cmHeartbeat, nullptr, 0, 0, kHeartbeatRef, -1);
    SendQueued();
    return true;
}

std::unique_ptr<TKoviChatFrame> TKoviChatTransport::ReadFrame()
{
    char wire[kHeaderSize];
    fSocket->ReadBuffer(wire, kHeaderSize);
    const TChatMsgHdr header = DecodeHeader(wire);
    // The header's lengths are checked before the body buffer is sized from them.
    CheckFrameLengths(header);
    QByteArray body(header.MsgLen, Qt::Uninitialized);
    fSocket->ReadBuffer(body.data(), header.MsgLen);
    // Counts header and body, e.g. a 20-byte body adds kHeaderSize + 20.
    fBytesReceived += kHeaderSize + header.MsgLen;
    std::unique_ptr<TKoviChatFrame> frame = MakeFrame(header, std::move(body));
    if (fDebugMode)
        TraceReceived(*frame);
    return frame;
}

std::unique_ptr<TKoviChatFrame> TKoviChatTransport::WaitFrame(int timeout)
{
    // A wake-up (a stop request, an early Write) must not cut the wait short: the greeting that
    // decides between the hashed and the plain logon may still be on its way.
    const QDeadlineTimer deadline(timeout);
    do {
        // The remaining time shrinks each turn; a wait cut short by a wake-up loops until the
        // deadline.
        if (fSocket->ReadSelect(int(deadline.remainingTime()), true))
            return ReadFrame();
    } while (!deadline.hasExpired());
    return nullptr;
}

void TKoviChatTransport::SetState(TChatMarketState state)
{
    // Repeated states are not reported.
    if (state == fState)
        return;
    fState = state;
    // The reason is built from fErrorMsg at the time of the change, null when it is empty.
    NotifyStateChanged(state, fErrorMsg.isEmpty() ? nullptr : std::make_unique<EKoviChatTransportError>(fErrorMsg));
}

void TKoviChatTransport::NotifyStateChanged(TChatMarketState state, std::unique_ptr<EKoviChatTransportError> reason)
{
    if (!fListener)
        return;
    // A shared_ptr holds the moved reason so the lambda can be copied; the call moves it out to
    // the listener once.
    auto payload = std::make_shared<std::unique_ptr<EKoviChatTransportError>>(std::move(reason));
    fInbox.Post([this, state, payload] { fListener->StateChanged(this, state, std::move(*payload)); });
}

void TKoviChatTransport::NotifyDataReceived(std::unique_ptr<TKoviChatFrame> frame)
{
    if (!fListener)
        return;
    auto payload = std::make_shared<std::unique_ptr<TKoviChatFrame>>(std::move(frame));
    // Same wrapping for the frame; the listener receives ownership on the main thread.
    fInbox.Post([this, payload] { fListener->DataReceived(this, std::move(*payload)); });
}

void TKoviChatTransport::TraceSent(const QByteArray& message) const
{
    // Decodes the header back from the encoded message, so the trace shows exactly what went on
    // the wire.
    const TChatMsgHdr h = DecodeHeader(message.constData());
    DebugWriteLine(QStringLiteral("[%1] -> %2(Len=%3, Addr=%4, Ref=$%5) \"")
                       .arg(TraceTime(), TraceCommandName(h.MsgType))
                       .arg(h.MsgLen)
                       .arg(h.Address)
                       .arg(Hex(uint32_t(h.Ref)))
                   + DumpBody(false, h, message.constData() + kHeaderSize, h.MsgLen) + u'"');
}

void TKoviChatTransport::TraceReceived(const TKoviChatFrame& frame) const
{
    const TChatMsgHdr& h = frame.Header;
    // Same layout as the sent trace, plus the reply's flag text.
    DebugWriteLine(QStringLiteral("[%1] <- %2(Len=%3, Addr=%4, Ref=$%5): %6 \"")
                       .arg(TraceTime(), TraceCommandName(h.MsgType))
                       .arg(h.MsgLen)
                       .arg(h.Address)
                       .arg(Hex(uint32_t(h.Ref)), FlagsText(frame))
                   + DumpBody(true, h, frame.Content.constData(), frame.Length()) + u'"');
}

// ---- TKoviChatDiscovery ----------------------------------------------------------------------

TKoviChatDiscovery::TKoviChatDiscovery(int timeout, QString serverIP, QString service, TAction action)
    : TKoviChatThread(timeout, std::move(serverIP), std::move(service)), fAction(std::move(action))
{
    setObjectName(QStringLiteral("KoviChatDiscovery"));
}

// Only waits: discovery has no wake-up and ends after its one request, a socket timeout or an
// error.
TKoviChatDiscovery::~TKoviChatDiscovery() { wait(); }

void TKoviChatDiscovery::run()
{
    // markets is set only after every check passed, reason only on a caught exception; both go to
    // the action.
    std::unique_ptr<TMarkets> markets;
    std::unique_ptr<EKoviChatTransportError> reason;
    try {
        QString findError;
        if (!FindServer(findError))
            throw EKoviChatTransportError(QStringLiteral("%1 %2").arg(NoServer(), findError));
        std::unique_ptr<TZSocket> socket = OpenSocket();

        char wire[kHeaderSize];
        TChatMsgHdr request;
        // A bare header with only the type set asks for the list; the other fields keep their
        // defaults.
        request.MsgType = cmMarkets;
        EncodeHeader(request, wire);
        socket->WriteBuffer(wire, kHeaderSize);

        socket->ReadBuffer(wire, kHeaderSize);
        const TChatMsgHdr h = DecodeHeader(wire);
        // Checked before the buffer is sized: a length below the list header or above kMaxMsgLen
        // raises E11.
        if (h.MsgLen < kListHeaderSize || h.MsgLen > kMaxMsgLen)
            throw EKoviChatTransportError(E11InvalidLength(h.MsgLen));
        QByteArray body(h.MsgLen, Qt::Uninitialized);
        socket->ReadBuffer(body.data(), h.MsgLen);
        TKoviChatFrame frame(h, body);
        if (h.MsgType != cmMarkets)
            throw EKoviChatTransportError(E08NotMarkets(h.MsgType));
        if (!frame.Success())
            throw EKoviChatTransportError(frame.ToString());
        const TCMListReader list(body.constData(), h.MsgLen, loBigEndian);
        if (list.RecSize() != TCMMarketTable::kSize)
            throw EKoviChatTransportError(E02WrongRecordSize(list.RecSize(), TCMMarketTable::kSize, cmMarkets));
        // The length must match the record count exactly, computed in 64 bits; e.g. 3 records need
        // 3 * kSize + kListHeaderSize bytes.
        const qint64 expectedLength = qint64(TCMMarketTable::kSize) * list.RecCount() + kListHeaderSize;
        if (h.MsgLen != expectedLength)
            throw EKoviChatTransportError(E20WrongMessageSize(h.MsgLen, expectedLength, cmMarkets));
        markets = std::make_unique<TMarkets>();
        for (const TCMMarketTable& market : list.Records<TCMMarketTable>())
            markets->insert(market.MarketID, market.MarketName);
    } catch (const std::exception& e) {
        reason = std::make_unique<EKoviChatTransportError>(ExceptionMessage(e));
    }
    // Posted after success and after a caught error alike.
    NotifyMarketDetect(std::move(markets), std::move(reason));
}

void TKoviChatDiscovery::NotifyMarketDetect(std::unique_ptr<TMarkets> markets,
                                            std::unique_ptr<EKoviChatTransportError> reason)
{
    // Without an action the result is dropped.
    if (!fAction)
        return;
    auto payload = std::make_shared<std::pair<std::unique_ptr<TMarkets>, std::unique_ptr<EKoviChatTransportError>>>(
        std::move(markets), std::move(reason));
    fInbox.Post([this, payload] { fAction(std::move(payload->first), std::move(payload->second)); });
}
