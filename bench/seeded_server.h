#pragma once
// The local server as a process of its own, seeded with made-up talks and trades, so that what a
// benchmark measures in its own process is the client's alone. KOVI_SERVER_EXE names the program.

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <malloc.h>

#include <cstdio>

class TSeededServer {
public:
    // Waits until the server listens and has its data; false (and the server's output on stderr)
    // when it did not come up.
    bool Start(const QString& config, int talks, int trades)
    {
        fProcess.start(QStringLiteral(KOVI_SERVER_EXE),
                       {QStringLiteral("--config"), config, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--tcp-port"), QStringLiteral("0"), QStringLiteral("--udp-port"),
                        QStringLiteral("0"), QStringLiteral("--no-console"), QStringLiteral("--in-memory"),
                        QStringLiteral("--seed-talks"), QString::number(talks), QStringLiteral("--seed-trades"),
                        QString::number(trades)});
        QByteArray output;
        while (!output.contains("seeded") && fProcess.waitForReadyRead(300000))
            output += fProcess.readAllStandardOutput();
        const qsizetype at = output.indexOf("udp=");
        if (at < 0 || !output.contains("seeded")) {
            std::fprintf(stderr, "the seeded server did not start:\n%s\n", output.constData());
            return false;
        }
        fUdpPort = output.mid(at + 4).split(' ').front().split('\n').front().trimmed().toInt();
        return fUdpPort > 0;
    }
    ~TSeededServer()
    {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
    int UdpPort() const { return fUdpPort; }

private:
    QProcess fProcess;
    int fUdpPort = 0;
};

// The bytes the heap holds now, after returning what it can to the system.
inline size_t HeapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}
