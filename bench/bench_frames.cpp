// Building a 500 KB list reply with compression and reading it back with inflation, against
// zlib alone on the same bytes.
#include "ratio_reporter.h"

#include "protocol/data.h"
#include "protocol/frame_codec.h"

#include <zlib.h>

namespace {

constexpr int kTradeRecord = 718;
// 696 × 718 = 499,728 bytes of records, plus the list header.
constexpr int kRecords = 696; // 499,736 bytes with the envelope

// A trade list as the server sends it: fixed-width texts, numbers, mostly zero padding.
QByteArray TradeList()
{
    // Zero-filled, so every byte a record does not write stays zero; this is the padding that the
    // compressor removes.
    QByteArray body(kListHeaderSize + kRecords * kTradeRecord, '\0');
    // The list header holds the record count and the record length as big-endian 32-bit values.
    WriteBE32(body.data(), kRecords);
    WriteBE32(body.data() + 4, kTradeRecord);
    for (int i = 0; i < kRecords; ++i) {
        char* r = body.data() + kListHeaderSize + i * kTradeRecord;
        WriteBE32(r, 100000 + i);
        WriteBE64(r + 4, 1700000000 + i * 37);
        WriteFixedText(r + 12, 12, QStringLiteral("SEVB"));
        WriteFixedText(r + 32, 12, i % 3 ? QStringLiteral("VOLGA") : QStringLiteral("URAL"));
        WriteFixedText(r + 60, 48, QStringLiteral("Северный торговый банк"));
        WriteFixedText(r + 254, 48, QStringLiteral("Volga Credit Bank %1").arg(i % 17));
        WriteFixedText(r + 400, 200, QStringLiteral("USD/RUB %1.%2 amount %3").arg(90 + i % 7).arg(i % 100).arg(i * 1000));
    }
    return body;
}

// Built once on first use and shared by all benchmarks, so building the list is never timed.
const QByteArray& Body()
{
    static const QByteArray body = TradeList();
    return body;
}

const QByteArray& Wire()
{
    // The framed message is also built once, for the two benchmarks on the read side.
    static const QByteArray wire = BuildMessage(cmTrades, Body(), 5, 0);
    return wire;
}

void ZlibCompress(benchmark::State& state)
{
    const QByteArray& body = Body();
    // compressBound gives room for the worst case, so compress2 cannot run out of space.
    QByteArray out(qsizetype(compressBound(uLong(body.size()))), Qt::Uninitialized);
    for (auto _ : state) {
        // The size is reset in each iteration because compress2 replaces it with the compressed
        // length.
        uLongf size = uLongf(out.size());
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(body.constData()),
                  uLong(body.size()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(size);
    }
    // Throughput counts the uncompressed input bytes, the same count BuildFrame uses, so the two
    // rates can be compared.
    state.SetBytesProcessed(state.iterations() * body.size());
}

void BuildFrame(benchmark::State& state)
{
    const QByteArray& body = Body();
    for (auto _ : state) {
        // The output allocation is inside the loop, so it is part of the measured cost.
        QByteArray wire = BuildMessage(cmTrades, body, 5, 0);
        benchmark::DoNotOptimize(wire.data());
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

void ZlibInflate(benchmark::State& state)
{
    const QByteArray& wire = Wire();
    const TChatMsgHdr h = DecodeHeader(wire.constData());
    // The buffer is sized from the header's UncLen, and uncompress is given the MsgLen bytes that
    // follow the header.
    QByteArray out(h.UncLen, Qt::Uninitialized);
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(wire.constData()) + kHeaderSize,
                   uLong(h.MsgLen));
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * h.UncLen);
}

// What the transport does with the bytes off the socket: length checks, inflation, validation.
void ReadFrame(benchmark::State& state)
{
    const QByteArray& wire = Wire();
    for (auto _ : state) {
        const TChatMsgHdr h = DecodeHeader(wire.constData());
        CheckFrameLengths(h);
        // The body is copied out of the wire bytes in each iteration, as it would be off a socket,
        // and that copy is counted.
        QByteArray body(wire.constData() + kHeaderSize, h.MsgLen);
        std::unique_ptr<TKoviChatFrame> frame = MakeFrame(h, std::move(body));
        ValidateFrame(*frame);
        benchmark::DoNotOptimize(frame.get());
    }
    // Counted in uncompressed bytes, so the rate matches ZlibInflate's.
    state.SetBytesProcessed(state.iterations() * Body().size());
}

} // namespace

// The build side is reported in milliseconds and the read side in microseconds.
BENCHMARK(ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflate)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const TChatMsgHdr h = DecodeHeader(Wire().constData());
    std::printf("list reply: %d bytes, %d on the wire\n", h.UncLen, h.MsgLen);
    // Each line sets our path against zlib alone on the same bytes, with 1.3 as the bound given to
    // the reporter.
    reporter.PrintRatio("BuildFrame", "ZlibCompress", 1.3);
    reporter.PrintRatio("ReadFrame", "ZlibInflate", 1.3);
    benchmark::Shutdown();
    return 0;
}
