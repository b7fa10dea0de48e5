/*
 * Stands up a one-shot TCP peer on loopback. The constructor binds a port the system picks, then a
 * worker thread accepts a single connection, wraps it in a TZSocket and runs the test's script on
 * it, keeping the text of any exception it throws. The destructor shuts the listening socket down
 * to end an accept still waiting, joins the thread and closes the socket. The free helpers read
 * and write whole messages through the protocol's header encoding, so scripts can send valid,
 * stale or deliberately broken traffic.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binding port 0 lets the system choose a free port; getsockname reads the choice back, and a
// failure at any step throws.
int ListenOnLoopback(uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 5) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot listen on loopback");
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

TScriptedServer::TScriptedServer(TScript script)
{
    fListener = ListenOnLoopback(fPort);
    // The lambda captures this, so the thread must end before the object goes away, which the
    // destructor's Join provides.
    fThread = std::thread([this, script = std::move(script)] {
        try {
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int fd = ::accept(fListener, reinterpret_cast<sockaddr*>(&peer), &len);
            // A failed accept, such as the one the destructor's shutdown causes, ends the thread
            // with no failure recorded.
            if (fd < 0)
                return;
            std::unique_ptr<TZSocket> socket(TZSocket::CreateConnected(fd, peer, 5000));
            script(*socket);
        } catch (const std::exception& e) {
            // fFailure is written on the worker thread, so Failure is read only after Join.
            fFailure = e.what();
        }
    });
}

TScriptedServer::~TScriptedServer()
{
    ::shutdown(fListener, SHUT_RDWR); // ends an accept still waiting
    Join();
    ::close(fListener);
}

void TScriptedServer::Join()
{
    if (fThread.joinable())
        fThread.join();
}

uint16_t TScriptedServer::UnusedPort()
{
    uint16_t port = 0;
    ::close(ListenOnLoopback(port));
    return port;
}

TRawMessage ReadRawMessage(TZSocket& peer)
{
    char wire[kHeaderSize];
    // The fixed header comes first; its MsgLen gives the exact body length, so the second read
    // takes precisely one message.
    peer.ReadBuffer(wire, kHeaderSize);
    TRawMessage m{DecodeHeader(wire), {}};
    m.Body.resize(m.Header.MsgLen);
    peer.ReadBuffer(m.Body.data(), m.Header.MsgLen);
    return m;
}

void SendRawMessage(TZSocket& peer, TChatMsgType type, const QByteArray& body, int32_t address, int32_t ref,
                    uint8_t flags)
{
    const QByteArray wire = BuildMessage(type, body, address, ref, flags);
    peer.WriteBuffer(wire.constData(), int(wire.size()));
}

void SendRawHeader(TZSocket& peer, int msgType, int32_t msgLen, int32_t uncLen, uint8_t flags)
{
    char wire[kHeaderSize];
    TChatMsgHdr h;
    h.MsgType = uint8_t(msgType);
    h.MsgLen = msgLen;
    h.UncLen = uncLen;
    h.Flags = flags;
    EncodeHeader(h, wire);
    peer.WriteBuffer(wire, kHeaderSize);
}

QByteArray ValidLogonReply()
{
    QByteArray r(245, '\0');
    WriteFixedText(r.data(), 12, QStringLiteral("BANKA"));
    r[12] = 'N';
    WriteBE32(r.data() + 21, 30);
    r[25] = 'E';
    WriteFixedText(r.data() + 65, 60, QStringLiteral("Test Dealer"));
    return r;
}

QByteArray AcceptLogon(TZSocket& peer, bool greet)
{
    if (greet)
        SendRawMessage(peer, cmAsyncHello, QByteArray("saltsalt"), 0, 0);
    TRawMessage logon = ReadRawMessage(peer);
    if (logon.Header.MsgType != cmLogon)
        throw std::runtime_error("expected the logon");
    // The reply echoes the logon's Ref so it answers that request.
    SendRawMessage(peer, cmLogon, ValidLogonReply(), 0, logon.Header.Ref);
    return logon.Body;
}
