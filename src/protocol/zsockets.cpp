/*
 * Wraps POSIX sockets behind Windows Sockets-style error codes. Every failing call stores a code
 * in a thread-local slot through Sys, Fail or SetSocketError, and Check and Raise turn that slot
 * into an ESocketError naming the code, its text and the failed call. TZSocket either listens,
 * when given an empty address, or connects by dotted address or by name, trying each resolved
 * address in turn, optionally within a time limit. Its reads and writes run through Transfer,
 * which makes non-blocking calls and polls with FTimeout when the socket is not ready. An eventfd
 * lets another thread break a ReadSelect wait; TZUdpSocket sends and receives datagrams with the
 * same error handling.
 */
#include "protocol/zsockets.h"

#include "protocol/ansi.h"
#include "protocol/data.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Pairs a Windows Sockets code with the errno it maps to and the name printed in messages.
struct SocketCode {
    int wsa;
    int err; // the platform's errno, 0 when it has none
    const char* name;
};

// Searched both ways: by code for the name and text, and by errno in SocketErrorFromErrno, where
// the first entry with that errno wins. Entries with errno 0 are reached only by code.
constexpr std::array<SocketCode, 51> kCodes = {{
    {10004, EINTR, "WSAEINTR"}, {10009, EBADF, "WSAEBADF"}, {10013, EACCES, "WSAEACCES"},
    {10014, EFAULT, "WSAEFAULT"}, {10022, EINVAL, "WSAEINVAL"}, {10024, EMFILE, "WSAEMFILE"},
    {10035, EWOULDBLOCK, "WSAEWOULDBLOCK"}, {10036, EINPROGRESS, "WSAEINPROGRESS"},
    {10037, EALREADY, "WSAEALREADY"}, {10038, ENOTSOCK, "WSAENOTSOCK"},
    {10039, EDESTADDRREQ, "WSAEDESTADDRREQ"}, {10040, EMSGSIZE, "WSAEMSGSIZE"},
    {10041, EPROTOTYPE, "WSAEPROTOTYPE"}, {10042, ENOPROTOOPT, "WSAENOPROTOOPT"},
    {10043, EPROTONOSUPPORT, "WSAEPROTONOSUPPORT"}, {10044, ESOCKTNOSUPPORT, "WSAESOCKTNOSUPPORT"},
    {10045, EOPNOTSUPP, "WSAEOPNOTSUPP"}, {10046, EPFNOSUPPORT, "WSAEPFNOSUPPORT"},
    {10047, EAFNOSUPPORT, "WSAEAFNOSUPPORT"}, {10048, EADDRINUSE, "WSAEADDRINUSE"},
    {10049, EADDRNOTAVAIL, "WSAEADDRNOTAVAIL"}, {10050, ENETDOWN, "WSAENETDOWN"},
    {10051, ENETUNREACH, "WSAENETUNREACH"}, {10052, ENETRESET, "WSAENETRESET"},
    {10053, ECONNABORTED, "WSAECONNABORTED"}, {10054, ECONNRESET, "WSAECONNRESET"},
    {10055, ENOBUFS, "WSAENOBUFS"}, {10056, EISCONN, "WSAEISCONN"}, {10057, ENOTCONN, "WSAENOTCONN"},
    {10058, ESHUTDOWN, "WSAESHUTDOWN"}, {10059, ETOOMANYREFS, "WSAETOOMANYREFS"},
    {10060, ETIMEDOUT, "WSAETIMEDOUT"}, {10061, ECONNREFUSED, "WSAECONNREFUSED"},
    {10062, ELOOP, "WSAELOOP"}, {10063, ENAMETOOLONG, "WSAENAMETOOLONG"},
    {10064, EHOSTDOWN, "WSAEHOSTDOWN"}, {10065, EHOSTUNREACH, "WSAEHOSTUNREACH"},
    {10066, ENOTEMPTY, "WSAENOTEMPTY"}, {10067, 0, "WSAEPROCLIM"}, {10068, EUSERS, "WSAEUSERS"},
    {10069, EDQUOT, "WSAEDQUOT"}, {10070, ESTALE, "WSAESTALE"}, {10071, EREMOTE, "WSAEREMOTE"},
    {10091, 0, "WSASYSNOTREADY"}, {10092, 0, "WSAVERNOTSUPPORTED"}, {10093, 0, "WSANOTINITIALISED"},
    {10101, 0, "WSAEDISCON"}, {11001, 0, "WSAHOST_NOT_FOUND"}, {11002, 0, "WSATRY_AGAIN"},
    {11003, 0, "WSANO_RECOVERY"}, {11004, 0, "WSANO_DATA"},
}};

const SocketCode* FindCode(int wsa)
{
    // Linear search; nullptr for codes not in the table.
    auto it = std::find_if(kCodes.begin(), kCodes.end(), [wsa](const SocketCode& c) { return c.wsa == wsa; });
    return it == kCodes.end() ? nullptr : &*it;
}

// Per thread, so a failure on one thread cannot change the code another thread is about to raise.
thread_local int tLastError = 0;

// Records errno as the thread's socket error when a call failed; returns -1 then.
long Sys(long result)
{
    if (result < 0) {
        SetSocketError(SocketErrorFromErrno(errno));
        return -1;
    }
    return result;
}

long Fail(int wsa)
{
    SetSocketError(wsa);
    return -1;
}

// Raises from the thread's last code, so that code must be set just before, e.g.
// Fail(WSAETIMEDOUT) followed by Check.
[[noreturn]] void Raise(const QString& context) { throw ESocketError(GetSocketError(), context); }

QString ReadTimeoutContext(int timeout)
{
    // The text names the configured timeout, also when the actual wait was shorter.
    return QStringLiteral("select(recv). Can't read data within %1 ms").arg(timeout);
}
QString WriteTimeoutContext(int timeout)
{
    return QStringLiteral("select(send). Can't write data within %1 ms").arg(timeout);
}

// poll() that survives signals; `timeout` < 0 waits without limit.
int PollRetry(pollfd* fds, nfds_t count, int timeout)
{
    for (;;) {
        int r = ::poll(fds, count, timeout);
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

bool ParseDotted(const QString& addr, in_addr& out)
{
    // Accepts only the dotted four-part form; anything else, names included, goes to the resolver.
    return ::inet_pton(AF_INET, addr.toLatin1().constData(), &out) == 1;
}

// IPv4 addresses of a host name, in the resolver's order; raises "gethostbyname('<addr>')".
std::vector<in_addr> Resolve(const QString& addr)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    // With only the family set, getaddrinfo can return the same address once per socket type; the
    // loop below keeps the first of each.
    const int rc = ::getaddrinfo(addr.toUtf8().constData(), nullptr, &hints, &list);
    if (rc != 0) {
        // EAI_SYSTEM means the cause is in errno; other resolver results map to the WSAHOST codes.
        SetSocketError(rc == EAI_SYSTEM ? SocketErrorFromErrno(errno) : SocketErrorFromGai(rc));
        Raise(QStringLiteral("gethostbyname('%1')").arg(addr));
    }
    std::vector<in_addr> result;
    for (addrinfo* a = list; a; a = a->ai_next) {
        const in_addr ip = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr;
        if (std::none_of(result.begin(), result.end(), [&](const in_addr& x) { return x.s_addr == ip.s_addr; }))
            result.push_back(ip);
    }
    ::freeaddrinfo(list);
    return result;
}

int NewSocket(int type)
{
    // SOCK_CLOEXEC keeps the descriptor out of programs started by exec; on failure -1 with the
    // code set.
    return int(Sys(::socket(AF_INET, type | SOCK_CLOEXEC, 0)));
}

// Talk messages are small and each waits for the other side's answer: without this, Nagle's
// algorithm holds a message back until the previous one is acknowledged, up to the peer's
// delayed-acknowledgement time (40 ms and more per phrase).
void SetNoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void SetBlocking(int fd, bool blocking)
{
    // Reads the flags first so only O_NONBLOCK changes.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

} // namespace

// ---- errors ----------------------------------------------------------------------------------

ESocketError::ESocketError(int code, const QString& context)
    : EKoviError(QStringLiteral("Socket error %1 (%2): '%3' in %4")
                     .arg(code).arg(SocketErrorName(code), SocketErrorText(code), context),
                 code)
{
}

QString SocketErrorName(int code)
{
    if (const SocketCode* c = FindCode(code))
        return QString::fromLatin1(c->name);
    // Unknown codes print relative to the base, e.g. 10105 gives "WSABASEERR+105".
    return QStringLiteral("WSABASEERR+%1").arg(code - 10000);
}

QString SocketErrorText(int code)
{
    QString text;
    const SocketCode* c = FindCode(code);
    // Mapped codes take the system's text for their errno. Resolver codes 11001 to 11004 have
    // errno 0 and use gai_strerror in the table's order. Five codes without an errno have fixed
    // texts.
    if (c && c->err)
        text = QString::fromLocal8Bit(std::strerror(c->err));
    else if (code >= 11001 && code <= 11004) {
        static const int gai[] = {EAI_NONAME, EAI_AGAIN, EAI_FAIL, EAI_NODATA};
        // Indexed by code - 11001, in the same order as the four resolver entries of the table.
        text = QString::fromLocal8Bit(::gai_strerror(gai[code - 11001]));
    } else if (code == 10067)
        text = QStringLiteral("Too many processes");
    else if (code == 10091)
        text = QStringLiteral("Network subsystem is unavailable");
    else if (code == 10092)
        text = QStringLiteral("Socket library version out of range");
    else if (code == 10093)
        text = QStringLiteral("Socket library not yet started");
    else if (code == 10101)
        text = QStringLiteral("Graceful shutdown in progress");
    else // platform error numbers without a Windows Sockets code travel as 10000 + errno
        text = QString::fromLocal8Bit(std::strerror(code > 10000 ? code - 10000 : code));
    // Trailing blanks, control characters and periods are cut, so the text sits cleanly inside the
    // quotes of ESocketError's message, e.g. "Connection refused." loses its period.
    while (!text.isEmpty() && (text.back().unicode() <= u' ' || text.back() == u'.'))
        text.chop(1);
    return text;
}

int SocketErrorFromErrno(int e)
{
    // EPIPE, from a send on a closed connection, is reported as a reset.
    if (e == EPIPE)
        return WSAECONNRESET;
    if (e == EAGAIN)
        return WSAEWOULDBLOCK;
    for (const SocketCode& c : kCodes)
        if (c.err == e)
            return c.wsa;
    // Errnos not in the table travel as 10000 + errno, which SocketErrorText undoes.
    return 10000 + e;
}

int SocketErrorFromGai(int rc)
{
    switch (rc) {
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
    // Both mean the name has no usable address; any other resolver failure counts as not
    // recoverable.
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return WSANO_DATA;
    default: return WSANO_RECOVERY;
    }
}

// Sys leaves it unchanged on success, so it means something only right after a failure.
int GetSocketError() { return tLastError; }
void SetSocketError(int code) { tLastError = code; }

long Check(long result, const QString& context)
{
    // Raises only for -1, the value Sys and Fail return.
    if (result == -1)
        Raise(context);
    return result;
}

uint16_t IpPort(const QString& port, const char* proto)
{
    bool ok = false;
    const int number = port.toInt(&ok);
    // A decimal number from 1 to 65535 is used as it is, converted to network order.
    if (ok && number > 0 && number <= 0xFFFF)
        return htons(uint16_t(number));
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    // Anything else, 0 included, is looked up as a service name for the protocol, e.g. "http" for
    // tcp; s_port is already in network order.
    if (::getservbyname_r(port.toLatin1().constData(), proto, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return uint16_t(found->s_port);
    SetSocketError(WSANO_DATA);
    // Neither a number nor a known service: raises with WSANO_DATA.
    Raise(QStringLiteral("getservbyname('%1', '%2')").arg(port, QString::fromLatin1(proto)));
}

// ---- TZSocket --------------------------------------------------------------------------------

TZSocket::TZSocket(const QString& addr, const QString& port, bool resolveNumericIp, int maxConnectTime)
{
    FSockAddr.sin_family = AF_INET;
    try {
        // The port is resolved first, so a bad port raises before the socket is made.
        FSockAddr.sin_port = IpPort(port, "tcp");
        FSocket = int(Check(NewSocket(SOCK_STREAM), QStringLiteral("socket")));
        // An empty address makes a listening socket on all interfaces with a backlog of 5;
        // SO_REUSEADDR lets it bind a port that old connections still hold.
        if (addr.isEmpty()) {
            const int yes = 1;
            ::setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            FSockAddr.sin_addr.s_addr = htonl(INADDR_ANY);
            Check(Sys(::bind(FSocket, reinterpret_cast<sockaddr*>(&FSockAddr), sizeof FSockAddr)),
                  QStringLiteral("bind('%1')").arg(port));
            Check(Sys(::listen(FSocket, 5)), QStringLiteral("listen"));
            return;
        }
        in_addr numeric{};
        // A dotted address is used directly unless resolveNumericIp asks for its name; once a name
        // is found, that name's resolved addresses are tried instead.
        if (ParseDotted(addr, numeric)) {
            QString name;
            if (resolveNumericIp) {
                sockaddr_in probe = FSockAddr;
                probe.sin_addr = numeric;
                char host[NI_MAXHOST];
                if (::getnameinfo(reinterpret_cast<sockaddr*>(&probe), sizeof probe, host, sizeof host, nullptr, 0,
                                  NI_NAMEREQD) == 0)
                    name = QString::fromUtf8(host);
            }
            if (name.isEmpty()) {
                FSockAddr.sin_addr = numeric;
                Check(ConnectWithin(maxConnectTime), QStringLiteral("connect('%1', '%2')").arg(addr, port));
                return;
            }
            ConnectByName(name, port, maxConnectTime);
            return;
        }
        ConnectByName(addr, port, maxConnectTime);
    } catch (...) {
        // Closed here because the destructor does not run for a constructor that throws.
        if (FSocket >= 0)
            ::close(FSocket);
        throw;
    }
}

void TZSocket::ConnectByName(const QString& addr, const QString& port, int maxConnectTime)
{
    const std::vector<in_addr> addresses = Resolve(addr);
    // Keeps a code to raise even if the loop tries no address.
    int lastError = WSAEADDRNOTAVAIL;
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0) { // a failed connect leaves the socket unusable
            ::close(FSocket);
            FSocket = int(Check(NewSocket(SOCK_STREAM), QStringLiteral("socket")));
        }
        FSockAddr.sin_addr = addresses[i];
        if (ConnectWithin(maxConnectTime) == 0)
            return;
        // The code of the last address tried is the one raised.
        lastError = GetSocketError();
    }
    SetSocketError(lastError);
    Raise(QStringLiteral("connect('%1', '%2')").arg(addr, port));
}

int TZSocket::ConnectWithin(int maxConnectTime)
{
    // Set before connect so it holds from the first message.
    SetNoDelay(FSocket);
    auto* sa = reinterpret_cast<sockaddr*>(&FSockAddr);
    // 0 means a plain blocking connect with no limit of its own.
    if (maxConnectTime == 0) {
        for (;;) {
            if (::connect(FSocket, sa, sizeof FSockAddr) == 0)
                return 0;
            if (errno != EINTR)
                return int(Sys(-1));
        }
    }
    // Otherwise the connect runs non-blocking and poll waits up to maxConnectTime ms for the
    // socket to become writable.
    SetBlocking(FSocket, false);
    if (::connect(FSocket, sa, sizeof FSockAddr) == 0) {
        SetBlocking(FSocket, true);
        return 0;
    }
    // Anything but EINPROGRESS is an immediate failure; the socket is made blocking again before
    // returning.
    if (errno != EINPROGRESS) {
        Sys(-1);
        SetBlocking(FSocket, true);
        return -1;
    }
    pollfd fd{FSocket, POLLOUT, 0};
    const int r = PollRetry(&fd, 1, maxConnectTime);
    if (r < 0)
        return int(Sys(-1));
    if (r == 0)
        return int(Fail(WSAETIMEDOUT));
    // Writability alone does not mean success: SO_ERROR holds the connect's result, e.g.
    // ECONNREFUSED becomes WSAECONNREFUSED.
    int soError = 0;
    socklen_t len = sizeof soError;
    ::getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &soError, &len);
    if (soError != 0)
        return int(Fail(SocketErrorFromErrno(soError)));
    // Blocking again for callers that use the descriptor directly; Transfer passes MSG_DONTWAIT
    // itself.
    SetBlocking(FSocket, true);
    return 0;
}

TZSocket* TZSocket::CreateConnected(int socket, const sockaddr_in& peer, int timeout)
{
    // The new object owns the accepted descriptor and closes it in its destructor; the caller owns
    // the object.
    auto* s = new TZSocket;
    SetNoDelay(socket);
    s->FSocket = socket;
    s->FSockAddr = peer;
    s->FTimeout = timeout;
    return s;
}

TZSocket::~TZSocket()
{
    // Descriptors at -1, as Abort and DropHandle leave them, are not closed.
    if (FSocket >= 0)
        ::close(FSocket);
    if (FWakeupSocket >= 0)
        ::close(FWakeupSocket);
}

int TZSocket::Transfer(Direction direction, void* buffer, int count, bool peek)
{
    const bool reading = direction == Direction::Read;
    const auto started = std::chrono::steady_clock::now();
    auto* bytes = static_cast<char*>(buffer);
    int done = 0;
    // The transfer is tried first and waited for only when the socket is not ready: the transport
    // reads after its wait reported data, so the usual case costs one call, not two.
    bool waitFirst = false;
    while (done < count) {
        if (waitFirst) {
            // Read at each wait, so a changed timeout applies to the next wait.
            const int timeout = FTimeout;
            int wait = timeout;
            // With FWholeIOCallTimeout the limit covers the whole call, e.g. 5000 ms with 3200 ms
            // spent leaves 1800 ms; otherwise each wait gets the full timeout.
            if (FWholeIOCallTimeout) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started).count();
                wait = int(std::max<long long>(0, timeout - elapsed));
            }
            const QString context = reading ? ReadTimeoutContext(timeout) : WriteTimeoutContext(timeout);
            pollfd fd{FSocket, short(reading ? POLLIN : POLLOUT), 0};
            const int r = PollRetry(&fd, 1, wait);
            if (r < 0)
                Check(Sys(-1), context);
            if (r == 0)
                Check(Fail(WSAETIMEDOUT), context);
        }
        // MSG_DONTWAIT keeps each call non-blocking even on a blocking socket; MSG_NOSIGNAL makes
        // a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
        const int flags = MSG_DONTWAIT | (reading ? (peek ? MSG_PEEK : 0) : MSG_NOSIGNAL);
        const ssize_t n = reading ? ::recv(FSocket, bytes + done, size_t(count - done), flags)
                                  : ::send(FSocket, bytes + done, size_t(count - done), flags);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Not ready: poll before the next try.
                waitFirst = true;
                continue;
            }
            Check(Sys(-1), reading ? QStringLiteral("recv") : QStringLiteral("send"));
        }
        // Returns the bytes so far; ReadBuffer turns a short count into EReadError.
        if (n == 0 && reading)
            break; // the peer closed the connection
        done += int(n);
        // After any progress the rest is polled for before the next call.
        waitFirst = true;
        // A peek returns after its first successful call, with whatever is there, up to count.
        if (peek)
            break;
    }
    return done;
}

int TZSocket::Read(void* buffer, int count) { return Transfer(Direction::Read, buffer, count, false); }
int TZSocket::Peek(void* buffer, int count) { return Transfer(Direction::Read, buffer, count, true); }
int TZSocket::Write(const void* buffer, int count)
{
    return Transfer(Direction::Write, const_cast<void*>(buffer), count, false);
}

void TZSocket::ReadBuffer(void* buffer, int count)
{
    // Exact-length read: fewer bytes, as after the peer closed, raise EReadError; a count of 0 or
    // below reads nothing.
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError(kStreamReadErrorText);
}

void TZSocket::WriteBuffer(const void* buffer, int count)
{
    // Exact-length write; a short count raises EWriteError.
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError(kStreamWriteErrorText);
}

void TZSocket::Seek(int64_t, int)
{
    throw ESocketError::WithMessage(QStringLiteral("TZSocket does not support Seek method"));
}

QString TZSocket::Readln()
{
    QString result;
    for (;;) {
        char buffer[80];
        // Peeks up to 80 bytes, then reads only through the first line feed, so bytes of the next
        // line stay in the socket; a longer line takes several rounds.
        const int peeked = Peek(buffer, sizeof buffer);
        const void* lf = std::memchr(buffer, '\n', size_t(peeked));
        const int wanted = lf ? int(static_cast<const char*>(lf) - buffer) + 1 : peeked;
        const int got = wanted > 0 ? Read(buffer, wanted) : 0;
        // No bytes means the peer closed: raises WSAECONNABORTED with the partial line in the
        // context.
        if (got == 0)
            Check(Fail(WSAECONNABORTED), QStringLiteral("TZSocket.Readln. (Result = '%1')").arg(result));
        result += ansi::ToUnicode(buffer, got);
        if (lf && got == wanted)
            break;
    }
    // Strips the LF, then an optional CR, so both "\r\n" and "\n" endings work.
    if (result.endsWith(u'\n'))
        result.chop(1);
    if (result.endsWith(u'\r'))
        result.chop(1);
    return result;
}

void TZSocket::Writeln(const QString& text)
{
    // The CR LF ending is the one Readln strips.
    const QByteArray bytes = ansi::FromUnicode(text) + "\r\n";
    WriteBuffer(bytes.constData(), int(bytes.size()));
}

int TZSocket::WriteMsg(const void* header, int headerLen, const void* data, int dataLen)
{
    // Two separate writes; the sum counts what each one sent.
    return Write(header, headerLen) + Write(data, dataLen);
}

bool TZSocket::ReadyToRead(int timeout)
{
    pollfd fd{FSocket, POLLIN, 0};
    const int r = PollRetry(&fd, 1, timeout);
    if (r < 0)
        Check(Sys(-1), ReadTimeoutContext(timeout));
    if (r == 0)
        return false;
    int waiting = 0;
    Check(Sys(::ioctl(FSocket, FIONREAD, &waiting)), QStringLiteral("ioctlsocket"));
    // Stores how many bytes wait, from FIONREAD; false without storing on timeout.
    FReadCount = waiting;
    return true;
}

bool TZSocket::ReadSelect(int timeout, bool wakeable)
{
    pollfd fds[2] = {{FSocket, POLLIN, 0}, {-1, POLLIN, 0}};
    // A wake-up made before this wait is consumed at once: the flag is cleared, the eventfd
    // drained, and false returned without polling.
    if (wakeable) {
        std::lock_guard lock(FWakeupGuard);
        if (FAwakened) {
            FAwakened = false;
            if (FWakeupSocket >= 0) {
                eventfd_t drained;
                ::eventfd_read(FWakeupSocket, &drained);
            }
            return false;
        }
        // Created by the first wakeable wait; a Wakeup before then only sets the flag, which the
        // check above reports.
        if (FWakeupSocket < 0)
            FWakeupSocket = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        fds[1].fd = FWakeupSocket;
    }
    // Waits on the data socket and the eventfd together.
    const int r = PollRetry(fds, wakeable ? 2 : 1, timeout);
    if (wakeable) {
        std::lock_guard lock(FWakeupGuard);
        // A wake-up that arrived during the wait wins over data: false is returned and the data
        // stays for the next wait.
        if (FAwakened && (r < 0 || fds[1].revents)) {
            if (r >= 0) { // consumed here; a broken wait leaves the flag for the next one
                FAwakened = false;
                eventfd_t drained;
                ::eventfd_read(FWakeupSocket, &drained);
            }
            return false;
        }
    }
    if (r < 0)
        Check(Sys(-1), ReadTimeoutContext(timeout));
    // True only for the data socket; errors and hang-ups reported on it count too, so the next
    // read raises.
    return r > 0 && fds[0].revents != 0;
}

void TZSocket::Wakeup()
{
    // Same guard as ReadSelect: a wake-up is either seen by the check before the poll or signals
    // the eventfd during it; several writes add up and one read drains them.
    std::lock_guard lock(FWakeupGuard);
    FAwakened = true;
    if (FWakeupSocket >= 0)
        ::eventfd_write(FWakeupSocket, 1);
}

TZSocket* TZSocket::Accept(int timeout)
{
    pollfd fd{FSocket, POLLIN, 0};
    // A negative timeout waits without limit; null on timeout.
    const int r = PollRetry(&fd, 1, timeout < 0 ? -1 : timeout);
    if (r < 0)
        Check(Sys(-1), QStringLiteral("accept"));
    if (r == 0)
        return nullptr;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int client = int(Check(Sys(::accept4(FSocket, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC)),
                                 QStringLiteral("accept")));
    // The accepted socket takes this socket's FTimeout.
    return CreateConnected(client, peer, FTimeout);
}

void TZSocket::Abort()
{
    // shutdown before close ends both directions of the connection; FSocket -1 keeps the
    // destructor from closing it again.
    if (FSocket >= 0) {
        ::shutdown(FSocket, SHUT_RDWR);
        ::close(FSocket);
    }
    FSocket = -1;
}

void TZSocket::Reconnect(int maxConnectTime)
{
    Abort();
    // Reconnects to FSockAddr, the address of the last connect.
    FSocket = int(Check(NewSocket(SOCK_STREAM), QStringLiteral("socket")));
    Check(ConnectWithin(maxConnectTime), QStringLiteral("Reconnect"));
}

// Forgets the descriptor without closing it; whoever took it must close it.
void TZSocket::DropHandle() { FSocket = -1; }

QString TZSocket::RemoteHostName()
{
    // Cached after the first call; NI_NAMEREQD makes the lookup fail without a registered name,
    // and the dotted address is used then.
    if (FRemoteHostName.isEmpty()) {
        char host[NI_MAXHOST];
        if (::getnameinfo(reinterpret_cast<const sockaddr*>(&FSockAddr), sizeof FSockAddr, host, sizeof host,
                          nullptr, 0, NI_NAMEREQD) == 0)
            FRemoteHostName = QString::fromUtf8(host);
        else
            FRemoteHostName = FormatIPv4(ntohl(FSockAddr.sin_addr.s_addr));
    }
    return FRemoteHostName;
}

// ---- TZUdpSocket -----------------------------------------------------------------------------

TZUdpSocket::TZUdpSocket(const QString& port)
{
    FSocket = int(Check(NewSocket(SOCK_DGRAM), QStringLiteral("socket")));
    try {
        const int yes = 1;
        // Broadcast is allowed so probes can go to broadcast addresses.
        Check(Sys(::setsockopt(FSocket, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes)),
              QStringLiteral("setsockopt(SO_BROADCAST)"));
        FSockAddr.sin_family = AF_INET;
        FSockAddr.sin_addr.s_addr = htonl(INADDR_ANY);
        // An empty port binds port 0, so the system picks one; LocalPort tells which.
        FSockAddr.sin_port = port.isEmpty() ? 0 : IpPort(port, "udp");
        Check(Sys(::bind(FSocket, reinterpret_cast<sockaddr*>(&FSockAddr), sizeof FSockAddr)),
              QStringLiteral("bind('%1')").arg(port));
    } catch (...) {
        ::close(FSocket);
        throw;
    }
}

TZUdpSocket::~TZUdpSocket() { ::close(FSocket); }

int TZUdpSocket::SendTo(const void* buffer, int count, const QString& addr, const QString& port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = IpPort(port, "udp");
    const QString context = QStringLiteral("sendto('%1', '%2')").arg(addr, port);
    // A dotted address is sent to directly.
    if (ParseDotted(addr, to.sin_addr))
        return int(Check(Sys(::sendto(FSocket, buffer, size_t(count), 0, reinterpret_cast<sockaddr*>(&to), sizeof to)),
                         context));
    // A name tries each resolved address and returns at the first send that succeeds; if none
    // does, raises with the last failure's code.
    for (const in_addr& ip : Resolve(addr)) {
        to.sin_addr = ip;
        const long sent = Sys(::sendto(FSocket, buffer, size_t(count), 0, reinterpret_cast<sockaddr*>(&to), sizeof to));
        if (sent >= 0)
            return int(sent);
    }
    Raise(context);
}

int TZUdpSocket::SendToRaw(const void* buffer, int count, const sockaddr_in& to)
{
    // Sends to a prepared address without any resolution.
    return int(Check(Sys(::sendto(FSocket, buffer, size_t(count), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)),
                     QStringLiteral("sendto('%1', '%2')").arg(QStringLiteral("sento"), QStringLiteral("raw"))));
}

int TZUdpSocket::RecvFrom(void* buffer, int count, sockaddr_in& from)
{
    for (;;) {
        pollfd fd{FSocket, POLLIN, 0};
        const int r = PollRetry(&fd, 1, FTimeout);
        if (r < 0)
            Check(Sys(-1), ReadTimeoutContext(FTimeout));
        // 0 on timeout, the same value an empty datagram gives; FindServer treats both as no
        // answer.
        if (r == 0)
            return 0;
        socklen_t len = sizeof from;
        // MSG_TRUNC: the datagram's whole size, even when only `count` bytes fit the buffer.
        const ssize_t n =
            ::recvfrom(FSocket, buffer, size_t(count), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
        // With MSG_TRUNC a datagram larger than count returns its full size, so FindServer's
        // exact-size check rejects oversized answers.
        if (n >= 0)
            return int(n);
        // The echo of an earlier datagram that could not be delivered: wait for the next one.
        if (errno == ECONNREFUSED || errno == ECONNRESET || errno == EINTR)
            continue;
        // Other errors set the code and return -1 instead of raising.
        Sys(-1);
        return -1;
    }
}

bool TZUdpSocket::ReadyToRead(int timeout)
{
    pollfd fd{FSocket, POLLIN, 0};
    const int r = PollRetry(&fd, 1, timeout);
    if (r < 0)
        Check(Sys(-1), ReadTimeoutContext(timeout));
    if (r == 0)
        return false;
    int waiting = 0;
    Check(Sys(::ioctl(FSocket, FIONREAD, &waiting)), QStringLiteral("ioctlsocket"));
    // Stores how many bytes wait, from FIONREAD, as the TCP version does.
    FReadCount = waiting;
    return true;
}

uint16_t TZUdpSocket::LocalPort() const
{
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&local), &len);
    // The port the system chose at bind, in host order.
    return ntohs(local.sin_port);
}
