#include "protocol/zsockets.h"

#include "scripted_server.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>

TEST(SocketError, NamesTextsAndMessageFormat)
{
    EXPECT_EQ(SocketErrorName(10060), QStringLiteral("WSAETIMEDOUT"));
    EXPECT_EQ(SocketErrorName(10061), QStringLiteral("WSAECONNREFUSED"));
    EXPECT_EQ(SocketErrorName(10054), QStringLiteral("WSAECONNRESET"));
    EXPECT_EQ(SocketErrorName(11001), QStringLiteral("WSAHOST_NOT_FOUND"));
    EXPECT_EQ(SocketErrorName(12345), QStringLiteral("WSABASEERR+2345"));
    EXPECT_EQ(SocketErrorFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(SocketErrorFromErrno(ETIMEDOUT), 10060);

    const QString text = SocketErrorText(10061);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.endsWith(u'.') || text.endsWith(u' '));

    const ESocketError e(10060, QStringLiteral("recv"));
    EXPECT_EQ(e.Message(), QStringLiteral("Socket error 10060 (WSAETIMEDOUT): '%1' in recv").arg(SocketErrorText(10060)));
    EXPECT_EQ(e.HelpContext(), 10060);
}

TEST(SocketError, PortsByNumberOrService)
{
    EXPECT_EQ(ntohs(IpPort(QStringLiteral("8080"), "tcp")), 8080);
    try {
        IpPort(QStringLiteral("no-such-service-here"), "udp");
        FAIL() << "unknown service accepted";
    } catch (const ESocketError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("in getservbyname('no-such-service-here', 'udp')"))) << e.what();
    }
}

TEST(ZSocket, ConnectToAClosedPortIsRefused)
{
    const QString port = QString::number(TScriptedServer::UnusedPort());
    try {
        TZSocket socket(QStringLiteral("127.0.0.1"), port, false, 2000);
        FAIL() << "connected to a closed port";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.Code(), 10061);
        EXPECT_EQ(e.Message(), QStringLiteral("Socket error 10061 (WSAECONNREFUSED): '%1' in connect('127.0.0.1', '%2')")
                                   .arg(SocketErrorText(10061), port));
    }
}

TEST(ZSocket, UnknownHostNameFailsInTheLookup)
{
    try {
        TZSocket socket(QStringLiteral("no-such-host.invalid"), QStringLiteral("8080"), false, 2000);
        FAIL() << "resolved an invalid name";
    } catch (const ESocketError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("in gethostbyname('no-such-host.invalid')"))) << e.what();
    }
}

TEST(ZSocket, ReadTimesOutWithTheReadContext)
{
    TScriptedServer server([](TZSocket& peer) { peer.ReadyToRead(5000); });
    TZSocket socket(QStringLiteral("127.0.0.1"), server.Port(), false, 2000);
    socket.SetTimeout(150);
    char byte;
    try {
        socket.Read(&byte, 1);
        FAIL() << "read returned";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.Code(), 10060);
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("in select(recv). Can't read data within 150 ms"))) << e.what();
    }
}

TEST(ZSocket, ReadlinePeerCloseAndWholeBufferReads)
{
    TScriptedServer server([](TZSocket& peer) {
        const char data[] = "AB\r\nCD\nlast";
        peer.WriteBuffer(data, int(sizeof data - 1));
    });
    TZSocket socket(QStringLiteral("127.0.0.1"), server.Port(), false, 2000);
    socket.SetTimeout(3000);
    EXPECT_EQ(socket.Readln(), QStringLiteral("AB"));
    EXPECT_EQ(socket.Readln(), QStringLiteral("CD"));
    server.Join();
    char buffer[10];
    EXPECT_EQ(socket.Read(buffer, 10), 4) << "a closing peer gives a short count";
    EXPECT_THROW(socket.ReadBuffer(buffer, 1), EReadError);
    try {
        socket.Readln();
        FAIL() << "read a line after the end";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.Code(), 10053);
    }
    EXPECT_THROW(socket.Seek(0, 0), ESocketError);
}

TEST(ZSocket, WakeupEndsTheWaitInProgressOrTheNextOne)
{
    TScriptedServer server([](TZSocket& peer) { peer.ReadyToRead(10000); });
    TZSocket socket(QStringLiteral("127.0.0.1"), server.Port(), false, 2000);

    socket.Wakeup(); // nobody waits: the next wakeable wait ends at once, the one after waits
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(socket.ReadSelect(5000, true));
    EXPECT_LT(clock.elapsed(), 2500);
    clock.restart();
    EXPECT_FALSE(socket.ReadSelect(100, true));
    EXPECT_GE(clock.elapsed(), 90);

    std::thread waker([&socket] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        socket.Wakeup();
    });
    clock.restart();
    EXPECT_FALSE(socket.ReadSelect(10000, true));
    EXPECT_LT(clock.elapsed(), 5000);
    waker.join();

    socket.Wakeup(); // a wait that is not wakeable ignores it
    EXPECT_FALSE(socket.ReadSelect(50, false));
    EXPECT_FALSE(socket.ReadSelect(5000, true));
}

TEST(ZSocket, ReadSelectSeesData)
{
    TScriptedServer server([](TZSocket& peer) { peer.WriteBuffer("xyz", 3); });
    TZSocket socket(QStringLiteral("127.0.0.1"), server.Port(), false, 2000);
    EXPECT_TRUE(socket.ReadSelect(5000, true));
    EXPECT_TRUE(socket.ReadyToRead(5000));
    EXPECT_EQ(socket.ReadCount(), 3);
}

TEST(ZUdpSocket, DatagramsBothWays)
{
    TZUdpSocket a{QString()};
    TZUdpSocket b{QString()};
    b.SetTimeout(5000);
    EXPECT_EQ(a.SendTo("ping", 4, QStringLiteral("127.0.0.1"), QString::number(b.LocalPort())), 4);
    EXPECT_EQ(a.SendTo("ping", 4, QStringLiteral("localhost"), QString::number(b.LocalPort())), 4);
    char buffer[16];
    sockaddr_in from{};
    ASSERT_EQ(b.RecvFrom(buffer, sizeof buffer, from), 4);
    EXPECT_EQ(ntohs(from.sin_port), a.LocalPort());
    ASSERT_EQ(b.RecvFrom(buffer, sizeof buffer, from), 4);
    b.SetTimeout(50);
    EXPECT_EQ(b.RecvFrom(buffer, sizeof buffer, from), 0) << "nothing within the time limit";
}
