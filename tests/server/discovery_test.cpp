// Finding the server: the UDP probe and its answer.

#include "support/local_server.h"
#include "test_client.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QByteArray Probe()
{
    QByteArray probe("DalorDealing");
    probe.append("\x02\x00\x00\x06\x00\x04", 6);
    return probe;
}

} // namespace

TEST(Discovery, OnlyTheExactProbeIsAnsweredWithTheTcpPort)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start()) << server.ErrorText().toStdString();

    const QHostAddress host(QHostAddress::LocalHost);
    const QByteArray probe = Probe();
    QByteArray wrongVersion = probe;
    wrongVersion[17] = 3;
    QByteArray wrongMagic = probe;
    wrongMagic[0] = 'd';
    QByteArray wrongByte12 = probe;
    wrongByte12[12] = 3;
    // Another server's answer (the probe and a port) must not be answered either, or two servers
    // on one network would answer each other for ever.
    const QByteArray otherAnswer = probe + QByteArray("\x42\x68", 2);
    const QByteArray wrongProbes[] = {probe.left(17), probe + QByteArray(1, '\0'), wrongVersion, wrongMagic,
                                      wrongByte12, otherAnswer};

    // Each wrong probe comes from a socket of its own. Loopback delivers in order and the server
    // handles datagrams in order, so once the right probe is answered any answer to a wrong one
    // would already be waiting at its socket.
    std::vector<std::unique_ptr<QUdpSocket>> senders;
    for (const QByteArray& wrong : wrongProbes) {
        senders.push_back(std::make_unique<QUdpSocket>());
        ASSERT_TRUE(senders.back()->bind(host, 0));
        senders.back()->writeDatagram(wrong, host, server.UdpPort());
    }
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(host, 0));
    udp.writeDatagram(probe, host, server.UdpPort());

    ASSERT_TRUE(udp.waitForReadyRead(kWaitMs));
    const QNetworkDatagram answer = udp.receiveDatagram();
    ASSERT_EQ(answer.data().size(), 20);
    EXPECT_EQ(answer.data().left(18), probe);
    EXPECT_EQ(quint16(ReadBE16(answer.data().constData() + 18)), server.TcpPort());
    EXPECT_EQ(answer.senderPort(), server.UdpPort());
    for (size_t i = 0; i < senders.size(); ++i)
        EXPECT_FALSE(senders[i]->hasPendingDatagrams()) << "answered wrong probe " << i;
}
