// The JSON of 10,000 tickets of every deal type read and written, and all their display texts,
// against QJsonDocument::fromJson alone on the same texts.
#include "ratio_reporter.h"

#include "ticket/ticket.h"

#include <QJsonDocument>
#include <QLocale>

#include <memory>
#include <vector>

namespace {

// Sets the corpus size; it is also the per-iteration item count in Finish and the count that main
// prints.
constexpr int kTickets = 10000;

// Builds ticket i the same way on every run, so every benchmark sees the same corpus; i is written
// into several texts, so no two tickets give the same JSON.
std::unique_ptr<TKoviChatTicket> MakeTicket(int i)
{
    auto t = std::make_unique<TKoviChatTicket>(false);
    // Cycles through type values 1 to 5, so i = 0 gives 1, i = 4 gives 5 and i = 5 gives 1 again;
    // any value without a case below falls to the default branch.
    const auto type = TDealType(1 + i % 5);
    t->SetDealType(type);
    // Odd i gives a buy and even i a sell, so each deal type gets both sides over the corpus.
    t->SetSellBuy(i % 2 ? sbBuy : sbSell);
    const QString n = QString::number(i);
    // The first arg fills %1 and the second fills %2, so i = 123 puts 123 in the first marker and
    // 23 in the second.
    t->SetItemValue(tiOurDetails, QStringLiteral("ПАО «Северный банк» к/с 3010181040000000%1, БИК 0445252%2").arg(n).arg(i % 100));
    t->SetItemValue(tiTheirDetails, QStringLiteral("АО \"Волга Кредит\" р/с 4070281000000%1").arg(n));
    t->SetItemValue(tiCom1, QStringLiteral("deal %1").arg(n));
    t->SetItemValue(tiPrivateCom, QStringLiteral("заметка %1").arg(n));
    switch (type) {
    case dtFX:
        t->SetItemValue(tiCurrency, QStringLiteral("USD/RUB"));
        t->SetItemValue(tiSum1, QStringLiteral("%1000000").arg(1 + i % 9));
        t->SetItemValue(tiSum1CC, QStringLiteral("%1.25").arg(92500000 + i));
        t->SetItemValue(tiDate1, QStringLiteral("2024-03-%1").arg(10 + i % 18));
        t->SetItemValue(tiRate, QStringLiteral("92.%1").arg(1000 + i % 9000));
        break;
    case dtFXSwap:
        t->SetItemValue(tiCurrency, QStringLiteral("EUR/USD"));
        t->SetItemValue(tiSum1, QStringLiteral("5000000"));
        t->SetItemValue(tiSum1CC, QStringLiteral("5432100.50"));
        t->SetItemValue(tiSum2, QStringLiteral("5000000"));
        t->SetItemValue(tiSum2CC, QStringLiteral("5440000.75"));
        t->SetItemValue(tiDate1, QStringLiteral("2024-03-15/2024-06-17"));
        t->SetItemValue(tiRate, QStringLiteral("1.08642/1.088%1").arg(i % 10));
        t->SetItemValue(tiSwapDiff, QStringLiteral("0.00158%1").arg(i % 10));
        t->SetItemValue(tiOurDetails2, QStringLiteral("SWIFT NORTRUMM"));
        break;
    case dtInerbankLend:
        t->SetItemValue(tiCurrency, QStringLiteral("RUB"));
        // i % 100 is appended after the point as it stands, so i = 5 gives "15.5" and i = 50 gives
        // "15.50".
        t->SetItemValue(tiRate, QStringLiteral("15.%1").arg(i % 100));
        t->SetItemValue(tiSum1, QStringLiteral("100000000"));
        t->SetItemValue(tiSum2, QStringLiteral("41095.89"));
        t->SetItemValue(tiDate1, QStringLiteral("2024-03-15"));
        t->SetItemValue(tiDate2, QStringLiteral("2024-03-16"));
        t->SetItemValue(tiBase, QStringLiteral("ACTUAL"));
        break;
    case dtSpot:
        t->SetItemValue(tiDealDate, QStringLiteral("2024-03-15"));
        t->SetItemValue(tiSecName, QStringLiteral("SU26238RMFS4"));
        t->SetItemValue(tiQuantity, QStringLiteral("%1000").arg(1 + i % 50));
        t->SetItemValue(tiPrice, QStringLiteral("98.765%1").arg(i % 10));
        t->SetItemValue(tiAccrued, QStringLiteral("12.34"));
        t->SetItemValue(tiAmount, QStringLiteral("1000012.34"));
        t->SetItemValue(tiDeliveryDate, QStringLiteral("2024-03-18"));
        t->SetItemValue(tiPaymentDate, QStringLiteral("2024-03-18"));
        t->SetItemValue(tiSettlement, QStringLiteral("DVP"));
        t->SetItemValue(tiCurrency, QStringLiteral("RUB"));
        break;
    // Covers every type value not named above and fills the widest set of items, several of them
    // two values split by a slash.
    default:
        t->SetItemValue(tiSecName, QStringLiteral("RU000A0JX0J2"));
        t->SetItemValue(tiQuantity, QStringLiteral("10000"));
        t->SetItemValue(tiAmount, QStringLiteral("101.123456"));
        t->SetItemValue(tiCurrency, QStringLiteral("USD/RUB"));
        t->SetItemValue(tiAccrued, QStringLiteral("1.5/2.25"));
        t->SetItemValue(tiSum1, QStringLiteral("92500000.00"));
        t->SetItemValue(tiDealDate, QStringLiteral("2024-03-15"));
        t->SetItemValue(tiDeliveryDate, QStringLiteral("2024-03-15/2024-04-15"));
        t->SetItemValue(tiCrossRate, QStringLiteral("92.5/92.75"));
        t->SetItemValue(tiSettlement, QStringLiteral("DVP/DVP"));
        t->SetItemValue(tiRate, QStringLiteral("16.25"));
        t->SetItemValue(tiTerm, QStringLiteral("31"));
        t->SetItemValue(tiWarran, QStringLiteral("10/10"));
        t->SetItemValue(tiReinvest, QStringLiteral("Y"));
        t->SetItemValue(tiSum2, QStringLiteral("93773561.64"));
        t->SetItemValue(tiDate2, QStringLiteral("2024-04-15"));
        t->SetItemValue(tiRevaluate, QStringLiteral("Y/N"));
        t->SetItemValue(tiRevalLevel, QStringLiteral("5/"));
        t->SetItemValue(tiBase, QStringLiteral("365"));
        break;
    }
    return t;
}

// Index k of Tickets, Texts and Utf8 describes the same ticket; Bytes is the sum of the Utf8
// sizes.
struct TCorpus {
    std::vector<std::unique_ptr<TKoviChatTicket>> Tickets;
    std::vector<QString> Texts;
    std::vector<QByteArray> Utf8;
    qsizetype Bytes = 0;
};

const TCorpus& Corpus()
{
    // A function-local static is built once, on the first call; each benchmark calls Corpus before
    // its timed loop, so building it is never timed.
    static const TCorpus corpus = [] {
        TCorpus c;
        for (int i = 0; i < kTickets; ++i) {
            c.Tickets.push_back(MakeTicket(i));
            // Texts come from AsJson, so ReadJson and FromJsonAlone parse exactly what WriteJson
            // produces.
            c.Texts.push_back(c.Tickets.back()->AsJson());
            c.Utf8.push_back(c.Texts.back().toUtf8());
            c.Bytes += c.Utf8.back().size();
        }
        return c;
    }();
    return corpus;
}

// Reports the work against the corpus: with 3 iterations, items are 30,000 and bytes are three
// times the corpus JSON size, even for benchmarks that do not parse JSON.
void Finish(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kTickets);
    state.SetBytesProcessed(state.iterations() * Corpus().Bytes);
}

// The baseline parses the precomputed UTF-8 bytes, so no text conversion is inside its timing.
void FromJsonAlone(benchmark::State& state)
{
    const TCorpus& c = Corpus();
    for (auto _ : state)
        for (const QByteArray& bytes : c.Utf8) {
            QJsonDocument doc = QJsonDocument::fromJson(bytes);
            benchmark::DoNotOptimize(doc);
        }
    Finish(state);
}

void ReadJson(benchmark::State& state)
{
    const TCorpus& c = Corpus();
    for (auto _ : state)
        for (const QString& text : c.Texts) {
            // A fresh ticket for each text puts construction inside the timing, as a trade list
            // receiving tickets would pay it.
            TKoviChatTicket t(false);
            t.SetAsJson(text);
            benchmark::DoNotOptimize(t);
        }
    Finish(state);
}

void WriteJson(benchmark::State& state)
{
    const TCorpus& c = Corpus();
    for (auto _ : state)
        for (const auto& t : c.Tickets) {
            QString json = t->AsJson();
            benchmark::DoNotOptimize(json);
        }
    Finish(state);
}

void DisplayTexts(benchmark::State& state)
{
    const TCorpus& c = Corpus();
    for (auto _ : state)
        for (const auto& t : c.Tickets)
            for (int i = 0; i < kTicketItemCount; ++i) {
                // Each index below kTicketItemCount is cast to an item and asked for its text,
                // including items the ticket never set.
                QString text = t->GetItemStr(TTicketItem(i));
                benchmark::DoNotOptimize(text);
            }
    Finish(state);
}

// What a trade list does with each ticket it receives.
void ReadWriteDisplay(benchmark::State& state)
{
    const TCorpus& c = Corpus();
    for (auto _ : state)
        for (const QString& text : c.Texts) {
            TKoviChatTicket t(false);
            t.SetAsJson(text);
            QString json = t.AsJson();
            benchmark::DoNotOptimize(json);
            for (int i = 0; i < kTicketItemCount; ++i) {
                QString shown = t.GetItemStr(TTicketItem(i));
                benchmark::DoNotOptimize(shown);
            }
        }
    Finish(state);
}

} // namespace

BENCHMARK(FromJsonAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadJson)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteJson)->Unit(benchmark::kMillisecond);
BENCHMARK(DisplayTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWriteDisplay)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Fixes the default locale, so any formatting that follows QLocale's default is the same on
    // every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Calling Corpus here builds the corpus even when the filter ran no benchmark, so the byte
    // count is always printed.
    std::printf("%d tickets, %lld bytes of JSON\n", kTickets, static_cast<long long>(Corpus().Bytes));
    // Sets reading into a ticket against the bare Qt parse of the same texts, which shows what
    // building the ticket adds.
    reporter.PrintRatio("ReadJson", "FromJsonAlone", 1.5);
    benchmark::Shutdown();
    return 0;
}
