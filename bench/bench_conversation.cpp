// A phrase's round trip between two dealers: Petrov's "m" leaves his client, crosses the local
// server to Smirnov's client, whose "M" comes back the same way, and the phrase enters Petrov's
// history. Baseline in the same run: a raw TCP ping-pong of a message of the same size through a
// relay thread of the same shape (client socket -> relay -> echo socket and back), no Qt.
// Then the replay of a stored talk body of 10,000 records and the transcript built from it.
#include "diag/startup.h"
#include "latency.h"
#include "loopback.h"

#include "core/manager.h"
#include "protocol/client.h"
#include "server/talk_registry.h"
#include "support/local_server.h"
#include "ticket/ticket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Each round takes 50 raw samples and then 50 phrase samples, so after 20 rounds each side has
// 1,000, and the alternation lets both see the same machine load.
constexpr int kRounds = 20;
constexpr int kSamplesPerRound = 50;
// Round trips on both paths before any sample is kept.
constexpr int kWarmup = 100;
const QString kPhrase = QStringLiteral("1 mio USD/RUB at 92.50?");

// Runs the event loop until the predicate holds or the limit passes; each processEvents call waits
// at most 50 ms, so the deadline is checked at least that often. The predicate is read once more
// at the end, so a condition met on the last pass still counts as success.
template <class Pred>
bool Pump(Pred done, int limitMs = 10000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Two managers logged on to the local server with a talk between them.
class TConversationPath {
public:
    // The order matters: the server must be up before either manager connects, both must be logged
    // on before the call, and the handlers must be set before the call starts.
    bool Start()
    {
        if (!fServer.Start())
            return false;
        for (auto [manager, user, password] : {std::tuple{&fPetrov, "PETROV", "petrov1"},
                                               std::tuple{&fSmirnov, "SMIRNOV", "smirnov1"}}) {
            // The session start is accepted without asking, so DoConnect can finish unattended.
            manager->OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
            manager->DoConnect(QStringLiteral("127.0.0.1"), QString::number(fServer.UdpPort()),
                               QString::fromLatin1(user), QString::fromLatin1(password));
            // A non-empty firm list is awaited as well as the connection, because
            // FindFirm("VOLGA") below needs it.
            if (!Pump([m = manager] { return m->IsConnected() && m->FirmsList().Count() > 0; }))
                return false;
        }
        // Ends the nested loop that RoundTrip enters while it waits for the phrase to appear in
        // Petrov's history.
        fPetrov.OnNewTalkItem = [this](TKoviChatManager*, TKoviChatTalk*) { fLoop.quit(); };
        // Smirnov takes every incoming call, so Petrov's talk can reach tsTalk.
        fSmirnov.OnIncomingCall = [this](TKoviChatManager* m, TKoviChatTalk* talk) { m->AcceptTalk(talk); };
        // The talk is handed over to MakeCall by move; fTalk keeps only a raw pointer for the
        // later calls.
        auto talk = std::make_unique<TKoviChatTalk>(&fPetrov, true);
        talk->SetCpFirm(fPetrov.FindFirm(QStringLiteral("VOLGA")));
        fTalk = talk.get();
        fPetrov.MakeCall(std::move(talk), 0);
        // Ready only when the talk is running and a phrase can be sent; otherwise the first round
        // trip would wait on a talk that cannot carry text.
        return Pump([this] { return fTalk->State() == tsTalk && fTalk->HasSentCommands() && fTalk->CanSendMsg(); });
    }
    // The time runs from setting the text to the phrase being appended to Petrov's talk, which
    // covers both clients and two passes through the server.
    std::chrono::steady_clock::duration RoundTrip()
    {
        const int before = fTalk->GetTalkItemsCount();
        const auto start = std::chrono::steady_clock::now();
        fTalk->SetNotSentText(kPhrase);
        fPetrov.SendChatText(fTalk, sifTextMessage);
        // exec is entered only if the item has not been appended yet. If the acknowledgement
        // already came, the quit has already fired and exec would wait for another one.
        if (fTalk->GetTalkItemsCount() == before)
            fLoop.exec(); // quit when the acknowledgement appends the phrase
        return std::chrono::steady_clock::now() - start;
    }
    // The size of the phrase's frame on the wire, for the baseline.
    static int FrameSize() { return int(BuildMessage(cmMessage, QByteArray(1, 'm') + kPhrase.toLatin1(), 1, 1).size()); }

private:
    TLocalServer fServer;
    TKoviChatManager fPetrov;
    TKoviChatManager fSmirnov;
    // Points to the talk that Start placed; it does not own it.
    TKoviChatTalk* fTalk = nullptr;
    QEventLoop fLoop;
};

// Connects a new socket to the listener's own address, read back by getsockname, and accepts the
// peer end into *accepted. The connect completes before accept because the listen backlog queues
// it. TCP_NODELAY is set on both ends so small frames are not held back. Returns the connecting
// end.
int Connected(int listener, int* accepted)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len);
    *accepted = ::accept(listener, nullptr, nullptr);
    const int one = 1;
    for (int s : {fd, *accepted})
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Client socket -> relay thread -> echo thread's socket, and back: the server's shape without the
// clients' own threads.
class TRawRelay {
public:
    // The address is zeroed, so the port is 0 and the kernel chooses it. A backlog of 2 holds the
    // two connections made next: fClient to fRelayA and fEcho to fRelayB.
    explicit TRawRelay(int size) : fSize(size)
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener, 2);
        fClient = Connected(listener, &fRelayA);
        fEcho = Connected(listener, &fRelayB);
        ::close(listener);
        // Whichever relay end is readable, exactly fSize bytes are read from it and written to the
        // other end. The loop stops on a failed read, so every message must be exactly fSize bytes
        // long.
        fRelayThread = std::thread([this] {
            std::vector<char> b(static_cast<size_t>(fSize));
            pollfd fds[2] = {{fRelayA, POLLIN, 0}, {fRelayB, POLLIN, 0}};
            while (::poll(fds, 2, -1) > 0) {
                for (int i = 0; i < 2; ++i) {
                    if (!fds[i].revents)
                        continue;
                    if (!ReadExactly(fds[i].fd, b.data(), fSize))
                        return;
                    ::write(fds[1 - i].fd, b.data(), size_t(fSize));
                }
            }
        });
        fEchoThread = std::thread([this] {
            std::vector<char> b(static_cast<size_t>(fSize));
            while (ReadExactly(fEcho, b.data(), fSize))
                ::write(fEcho, b.data(), size_t(fSize));
        });
    }
    // Both threads leave only when a read fails, so the shutdowns must come before the joins, and
    // the descriptors are closed only after both threads have ended.
    ~TRawRelay()
    {
        ::shutdown(fClient, SHUT_RDWR);
        ::shutdown(fEcho, SHUT_RDWR);
        fEchoThread.join();
        fRelayThread.join();
        for (int fd : {fClient, fEcho, fRelayA, fRelayB})
            ::close(fd);
    }
    // The fSize bytes go client, relay, echo, relay and back to the client before the read
    // completes.
    std::chrono::steady_clock::duration RoundTrip()
    {
        std::vector<char> b(size_t(fSize), 'm');
        const auto start = std::chrono::steady_clock::now();
        ::write(fClient, b.data(), size_t(fSize));
        ReadExactly(fClient, b.data(), fSize);
        return std::chrono::steady_clock::now() - start;
    }

private:
    // The phrase's frame size, so the baseline moves as many bytes as the server's message.
    int fSize;
    int fClient = -1, fEcho = -1, fRelayA = -1, fRelayB = -1;
    std::thread fRelayThread, fEchoThread;
};

void MeasureReplay()
{
    // Records alternate between the two sides, and every 50th one (i = 49, 99, ...) has the letter
    // 'w' instead of 'm', which makes 200 such records. Timestamps are one second apart.
    constexpr int kRecords = 10000;
    QByteArray body;
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < kRecords; ++i) {
        const bool byCaller = i % 2 == 0;
        const char letter = i % 50 == 49 ? 'w' : 'm';
        body += TTalkRegistry::BodyRecord(start + i, byCaller, letter,
                                          QByteArray("Phrase number ") + QByteArray::number(i) + " of the talk");
    }
    TKoviChatManager manager;
    constexpr int kRuns = 5;
    qint64 replayNs = 0, textNs = 0;
    int lines = 0;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh finished talk in each run, so every load starts from an empty history.
        TKoviChatTalk talk(&manager, false);
        talk.SetState(tsIsFinished);
        QElapsedTimer timer;
        timer.start();
        talk.LoadTalkBody(body.constData(), int(body.size()));
        // Loading and transcript building are timed apart and summed over the runs.
        replayNs += timer.nsecsElapsed();
        QStringList text;
        timer.restart();
        talk.GetTalkText(text, TTalkDisplayOptions{tdoTimeStamps, tdoTickets});
        textNs += timer.nsecsElapsed();
        // Every run loads the same body, so the last run's count stands for all of them.
        lines = int(text.size());
    }
    // For example, a total of 50,000,000 ns over 5 runs is 10 ms a run, which is 10000 / 10 × 1000
    // = 1,000,000 records a second.
    const double replayMs = double(replayNs) / kRuns / 1e6;
    const double textMs = double(textNs) / kRuns / 1e6;
    std::printf("talk body of %d records (%lld bytes): replay %.2f ms (%.0f records/s), transcript of %d lines "
                "%.2f ms (%.0f lines/s)\n",
                kRecords, static_cast<long long>(body.size()), replayMs, kRecords / replayMs * 1000, lines, textMs,
                lines / textMs * 1000);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    // The raw relay is sized to the phrase's frame before any Qt path starts.
    TRawRelay raw(TConversationPath::FrameSize());
    TConversationPath conversation;
    if (!conversation.Start()) {
        std::fprintf(stderr, "the two dealers could not start their talk\n");
        return 1;
    }
    for (int i = 0; i < kWarmup; ++i) {
        raw.RoundTrip();
        conversation.RoundTrip();
    }
    TLatency rawLatency, phraseLatency;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kSamplesPerRound; ++i)
            rawLatency.Add(raw.RoundTrip());
        for (int i = 0; i < kSamplesPerRound; ++i)
            phraseLatency.Add(conversation.RoundTrip());
    }
    rawLatency.Print("raw relay ping-pong");
    phraseLatency.Print("phrase m/M, two clients");
    // Both percentile ratios are printed, but only p50 decides "met".
    const double p50 = phraseLatency.Percentile(50) / rawLatency.Percentile(50);
    const double p99 = phraseLatency.Percentile(99) / rawLatency.Percentile(99);
    std::printf("ratio to raw relay: p50 = %.2f, p99 = %.2f (target <= 3): %s\n", p50, p99, p50 <= 3 ? "met" : "MISSED");
    MeasureReplay();
    return 0;
}
