#include "server/server_session.h"

#include "server/dealing_server.h"

#include "protocol/ansi.h"

#include <QRandomGenerator>
#include <QTcpSocket>

namespace {

// The longest message a dealer sends before he is logged on is the hashed logon (105 bytes).
constexpr int kMaxBodyBeforeLogon = 1024;
// Message bytes (as inflated) one connection is served in one pass of the event loop.
constexpr qint64 kBytesPerPass = 256 * 1024;
constexpr qint64 kReadChunk = 64 * 1024;

} // namespace

TServerSession::TServerSession(QTcpSocket* socket, int connectionID, TDealingServer& server)
    : fServer(server), fSocket(socket), fConnectionID(connectionID),
      fPaged([this](TChatMsgType type, const QByteArray& body, int32_t address,
                    int32_t ref) { Send(BuildMessage(type, body, address, ref)); },
             [this] { return fSocket->bytesToWrite(); })
{
    fSocket->setParent(this);
    connect(fSocket, &QTcpSocket::bytesWritten, this, [this] { fPaged.Pump(); });
    fPeerAddress = fSocket->peerAddress();
    fPeer = fPeerAddress.toString() + u':' + QString::number(fSocket->peerPort());
    fReader.LimitBodies(kMaxBodyBeforeLogon);
    // Bytes stay in the kernel (and the peer waits) while the connection is served in slices.
    fSocket->setReadBufferSize(kReadChunk);
    fLogonTimer.setSingleShot(true);
    connect(&fLogonTimer, &QTimer::timeout, this, [this] {
        if (IsLoggedOn() || fClosing)
            return;
        LogEvent(QStringLiteral("logon-timeout"), QStringLiteral("ms=%1").arg(fServer.Options().LogonTimeoutMs));
        Close();
    });
    fLogonTimer.start(std::max(0, fServer.Options().LogonTimeoutMs));
    connect(fSocket, &QTcpSocket::readyRead, this, &TServerSession::OnReadyRead);
    connect(fSocket, &QTcpSocket::disconnected, this, &TServerSession::OnDisconnected);

    // A client's discovery connection sends a bare cmMarkets as its first message and must read
    // the market list as the first message it receives; a hello in front of it would be an error
    // there. A logon connection, on the other hand, waits for the hello before it logs on. So the
    // greeting is held back for a short grace period: a cmMarkets arriving first is answered and
    // the connection is never greeted; any other first message is preceded by the greeting; and
    // when nothing arrives in time, the greeting goes out when the period ends.
    if (fServer.Options().Hello) {
        fGreeting = TGreeting::Pending;
        fHelloTimer.setSingleShot(true);
        connect(&fHelloTimer, &QTimer::timeout, this, [this] {
            if (fGreeting == TGreeting::Pending && !fClosing)
                Greet();
        });
        fHelloTimer.start(std::max(0, fServer.Options().HelloDelayMs));
    }
}

void TServerSession::SetLoggedOn(TDealerLogon logon)
{
    fLogon = std::move(logon);
    fLogonTimer.stop();
    fReader.LimitBodies(kMaxMsgLen);
}

void TServerSession::Reply(const TKoviChatFrame& request, const QByteArray& body, uint8_t flags,
                           int32_t address)
{
    Send(BuildMessage(request.MsgType(), body, address, request.Header.Ref, flags));
}

void TServerSession::ReplyError(const TKoviChatFrame& request, const QString& text)
{
    Reply(request, ansi::FromUnicode(text), cfBad);
}

void TServerSession::SendAsync(TChatMsgType type, const QByteArray& body, int32_t address)
{
    Send(BuildMessage(type, body, address, 0));
}

void TServerSession::ReplyInPages(const TKoviChatFrame& request, int32_t since, TPagedReplies::TSource source)
{
    if (!fClosing)
        fPaged.Add(request.MsgType(), request.Header.Ref, since, std::move(source));
}

void TServerSession::Send(const QByteArray& message)
{
    if (fClosing)
        return;
    // Out at once rather than on the next pass of the event loop: a dealer waits for every reply.
    fSocket->write(message);
    fSocket->flush();
}

void TServerSession::Close()
{
    if (fClosing)
        return;
    fClosing = true;
    fHelloTimer.stop();
    fLogonTimer.stop();
    fPaged.Clear();
    fSocket->disconnectFromHost();
}

void TServerSession::LogEvent(const QString& event, const QString& details) const
{
    QString line = event + QStringLiteral(" conn=") + QString::number(fConnectionID);
    if (!details.isEmpty())
        line += u' ' + details;
    fServer.LogEvent(line);
}

void TServerSession::OnReadyRead()
{
    if (!fServeQueued)
        Serve();
}

void TServerSession::Serve()
{
    fServeQueued = false;
    qint64 served = 0;
    while (!fClosing) {
        std::unique_ptr<TKoviChatFrame> frame;
        try {
            frame = fReader.Next();
        } catch (const EKoviChatTransportError& e) {
            ProtocolError(e.Message());
            return;
        }
        if (!frame) {
            if (fSocket->bytesAvailable() <= 0)
                return;
            fReader.Append(fSocket->read(kReadChunk));
            continue;
        }
        served += kHeaderSize + frame->Length();
        Handle(*frame);
        if (served >= kBytesPerPass && !fClosing) {
            // The rest after the other connections had their turn.
            fServeQueued = true;
            QMetaObject::invokeMethod(this, &TServerSession::Serve, Qt::QueuedConnection);
            return;
        }
    }
    // Nothing more is read from a closing connection.
    fSocket->readAll();
}

void TServerSession::OnDisconnected()
{
    fClosing = true;
    fHelloTimer.stop();
    fLogonTimer.stop();
    fPaged.Clear();
    if (!fClosedSignalled) {
        fClosedSignalled = true;
        Q_EMIT Closed(this);
    }
}

void TServerSession::Handle(const TKoviChatFrame& frame)
{
    // A command the protocol does not have: the stream cannot be trusted any further.
    if (frame.Header.MsgType > kMaxMsgType) {
        ProtocolError(QStringLiteral("unknown command 0x%1").arg(frame.Header.MsgType, 2, 16, QLatin1Char('0')));
        return;
    }
    fHandlingFirst = !fFirstMessageSeen;
    fFirstMessageSeen = true;
    if (fHandlingFirst && fGreeting == TGreeting::Pending) {
        fHelloTimer.stop();
        if (frame.MsgType() == cmMarkets)
            fGreeting = TGreeting::Skipped;
        else
            Greet();
    }
    try {
        Dispatch(frame);
    } catch (const std::exception& e) {
        // A handler's failure is this request's failure, not the connection's.
        LogEvent(QStringLiteral("command-error"), QStringLiteral("command=") + CommandName(frame.MsgType()) +
                                                     QStringLiteral(" reason=") + QuotedEventValue(ExceptionMessage(e)));
        ReplyError(frame, ExceptionMessage(e));
    }
    fHandlingFirst = false;
}

void TServerSession::Dispatch(const TKoviChatFrame& frame)
{
    const TCommandTable::TEntry* entry = fServer.Commands().Find(frame.MsgType());
    if (!IsLoggedOn() && (!entry || entry->Access == TCommandAccess::LoggedOnOnly)) {
        ReplyError(frame, QStringLiteral("Not logged on: %1 needs a logon first").arg(CommandName(frame.MsgType())));
        return;
    }
    if (!entry) {
        ReplyError(frame, QStringLiteral("Command %1 is not supported").arg(CommandName(frame.MsgType())));
        return;
    }
    entry->Handle(*this, frame);
}

void TServerSession::Greet()
{
    fGreeting = TGreeting::Sent;
    quint32 words[2];
    QRandomGenerator::system()->fillRange(words);
    fSalt = QByteArray(reinterpret_cast<const char*>(words), sizeof words);
    SendAsync(cmAsyncHello, fSalt);
}

void TServerSession::ProtocolError(const QString& reason)
{
    LogEvent(QStringLiteral("protocol-error"), QStringLiteral("reason=") + QuotedEventValue(reason));
    Close();
}
