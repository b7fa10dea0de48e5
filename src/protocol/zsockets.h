#pragma once
// Blocking, time-limited IPv4 sockets: `TZSocket` (a TCP byte stream) and `TZUdpSocket` (a
// broadcast-capable datagram socket for server discovery). Every failed system call becomes an
// `ESocketError` whose message names the Windows Sockets code, its symbol, the system's text and
// the failed call, so error texts read the same on every platform.

#include "diag/error.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include <netinet/in.h>

class ESocketError : public EKoviError {
public:
    // "Socket error <code> (<symbol>): '<system text>' in <context>"
    ESocketError(int code, const QString& context);
    // A message of its own, with no error code (for unsupported operations).
    static ESocketError WithMessage(const QString& message) { return ESocketError(message); }
    int Code() const { return HelpContext(); }
    QString ClassName() const override { return QStringLiteral("ESocketError"); }

private:
    explicit ESocketError(const QString& message) : EKoviError(message) {}
};

// Windows Sockets codes used in messages; platform error numbers are mapped onto them.
enum : int {
    WSAEINTR = 10004, WSAEBADF = 10009, WSAEACCES = 10013, WSAEFAULT = 10014, WSAEINVAL = 10022,
    WSAEMFILE = 10024, WSAEWOULDBLOCK = 10035, WSAEINPROGRESS = 10036, WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054, WSAETIMEDOUT = 10060, WSAECONNREFUSED = 10061, WSAEADDRNOTAVAIL = 10049,
    WSAHOST_NOT_FOUND = 11001, WSATRY_AGAIN = 11002, WSANO_RECOVERY = 11003, WSANO_DATA = 11004,
};

QString SocketErrorName(int code);   // "WSAETIMEDOUT", or "WSABASEERR+n"
QString SocketErrorText(int code);   // the system's text, without trailing dots and blanks
int SocketErrorFromErrno(int errnoValue);
int SocketErrorFromGai(int gaiValue); // getaddrinfo/getnameinfo results

// The calling thread's last socket error (a Windows Sockets code).
int GetSocketError();
void SetSocketError(int code);

// Raises ESocketError with the thread's last error when `result` is -1; returns `result`.
long Check(long result, const QString& context);

// Port in network order: a positive decimal number, else the named service of `proto`.
uint16_t IpPort(const QString& port, const char* proto);

class TZSocket {
public:
    // Client when `addr` is not empty, listener on `port` otherwise.
    TZSocket(const QString& addr, const QString& port, bool resolveNumericIp = false, int maxConnectTime = 0);
    static TZSocket* CreateConnected(int socket, const sockaddr_in& peer, int timeout);
    virtual ~TZSocket();
    TZSocket(const TZSocket&) = delete;
    TZSocket& operator=(const TZSocket&) = delete;

    // Transfers up to `count` bytes with the time limit; a peer that closes gives a short count.
    int Read(void* buffer, int count);
    int Write(const void* buffer, int count);
    int Peek(void* buffer, int count);
    // Whole-buffer forms: EReadError / EWriteError when fewer bytes moved.
    void ReadBuffer(void* buffer, int count);
    void WriteBuffer(const void* buffer, int count);
    [[noreturn]] void Seek(int64_t offset, int origin);

    QString Readln();
    void Writeln(const QString& text);
    int WriteMsg(const void* header, int headerLen, const void* data, int dataLen);

    bool ReadyToRead(int timeout);
    // The transport's idle wait: true when the connection has data; false after `timeout` ms or
    // as soon as `Wakeup` is called (a wake-up with no wait in progress ends the next wait).
    bool ReadSelect(int timeout, bool wakeable);
    void Wakeup();

    TZSocket* Accept(int timeout);
    void Abort();
    void Reconnect(int maxConnectTime);
    void DropHandle();
    QString RemoteHostName();

    const sockaddr_in& SockAddr() const { return FSockAddr; }
    int Timeout() const { return FTimeout; }
    void SetTimeout(int ms) { FTimeout = ms; }
    int Handle() const { return FSocket; }
    int ReadCount() const { return FReadCount; }
    bool WholeIOCallTimeout() const { return FWholeIOCallTimeout; }
    void SetWholeIOCallTimeout(bool value) { FWholeIOCallTimeout = value; }

private:
    TZSocket() = default;
    enum class Direction { Read, Write };
    int Transfer(Direction direction, void* buffer, int count, bool peek);
    int ConnectWithin(int maxConnectTime);
    void ConnectByName(const QString& addr, const QString& port, int maxConnectTime);

    int FSocket = -1;
    sockaddr_in FSockAddr{};
    std::atomic<int> FTimeout = 30000; // set by other threads while the owner works
    QString FRemoteHostName;
    int FReadCount = 0;
    bool FWholeIOCallTimeout = false;
    std::mutex FWakeupGuard;
    int FWakeupSocket = -1; // an eventfd: readable once Wakeup has been called
    bool FAwakened = false;
};

class TZUdpSocket {
public:
    explicit TZUdpSocket(const QString& port);
    ~TZUdpSocket();
    TZUdpSocket(const TZUdpSocket&) = delete;
    TZUdpSocket& operator=(const TZUdpSocket&) = delete;

    int SendTo(const void* buffer, int count, const QString& addr, const QString& port);
    int SendToRaw(const void* buffer, int count, const sockaddr_in& to);
    // One datagram: its whole size, 0 when none came within Timeout, -1 on a failed receive. A
    // datagram longer than `count` stores its first `count` bytes and still returns its size.
    int RecvFrom(void* buffer, int count, sockaddr_in& from);
    bool ReadyToRead(int timeout);

    int Timeout() const { return FTimeout; }
    void SetTimeout(int ms) { FTimeout = ms; }
    int ReadCount() const { return FReadCount; }
    uint16_t LocalPort() const; // host order

private:
    int FSocket = -1;
    sockaddr_in FSockAddr{};
    int FTimeout = 5000;
    int FReadCount = 0;
};
