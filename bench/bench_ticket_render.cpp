// Rendering a 10,000-item talk into the printout document, against appending the same text to a
// document without formats; and printing that talk to PDF.
#include "ratio_reporter.h"

#include "support/sample_deal.h"

#include "core/manager.h"
#include "ticket/ticket_print.h"
#include "ticket/ticket_render.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

constexpr int kItems = 10000;
// RenderTalk, PrintTalkToPdf and the reference rendering all use the same options, so they produce
// the same printout.
const TTalkDisplayOptions kOptions{tdoTimeStamps, tdoTickets};

// Holds the talk, the fonts and the plain lines of one reference rendering; built once and shared
// by all benchmarks.
struct TCorpus {
    TKoviChatManager Manager;
    std::unique_ptr<TKoviChatTalk> Talk;
    QStringList Lines; // the printout as plain lines
    TTalkFonts Fonts;

    TCorpus()
    {
        const QDateTime start(QDate(2024, 3, 15), QTime(10, 0));
        // The clock always returns the same moment, so whatever the manager stamps with it is the
        // same on every run.
        Manager.SetClock([start] { return start; });
        Talk = SampleFxDeal(Manager, 123, kVolgaDealer, QStringLiteral("USD"));
        // Item i takes type i % 5 and a time start + i seconds, so 10,000 items span 9,999
        // seconds.
        const TTalkItemType types[] = {titInText, titOutText, titOutTicket, titInGiveWord, titOutBell};
        for (int i = 0; i < kItems; ++i)
            Talk->AddTalkItem(QStringLiteral("phrase number %1 about one million USD/RUB at 92.50").arg(i),
                              types[i % std::size(types)], start.addSecs(i));
        Fonts.Init();
        QTextDocument document;
        TTicketRenderer renderer(&document, &Fonts, kOptions);
        renderer.SetUserName(QStringLiteral("Bench"));
        renderer.PrintTalk(*Talk);
        // The printout's own plain lines feed AppendPlainText, so both benchmarks put the same
        // text into a document.
        Lines = document.toPlainText().split(u'\n');
    }
};

TCorpus& Corpus()
{
    // Built lazily during the first benchmark, after main has created the QGuiApplication that
    // fonts and documents use.
    static TCorpus corpus;
    return corpus;
}

void AppendPlainText(benchmark::State& state)
{
    const TCorpus& corpus = Corpus();
    for (auto _ : state) {
        QTextDocument document;
        // Undo is off here and in RenderTalk, so neither timing includes an undo stack.
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        bool first = true;
        for (const QString& line : corpus.Lines) {
            // A new block is inserted only between lines, so 3 lines give 3 blocks from 2
            // insertBlock calls.
            if (!first)
                cursor.insertBlock();
            first = false;
            cursor.insertText(line);
        }
        cursor.endEditBlock();
        benchmark::DoNotOptimize(document.characterCount());
    }
}

void RenderTalk(benchmark::State& state)
{
    TCorpus& corpus = Corpus();
    for (auto _ : state) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        TTicketRenderer renderer(&document, &corpus.Fonts, kOptions);
        renderer.SetUserName(QStringLiteral("Bench"));
        renderer.PrintTalk(*corpus.Talk);
        benchmark::DoNotOptimize(document.characterCount());
    }
}

void PrintTalkToPdf(benchmark::State& state)
{
    TCorpus& corpus = Corpus();
    QTextDocument document;
    TTicketRenderer renderer(&document, &corpus.Fonts, kOptions);
    renderer.SetUserName(QStringLiteral("Bench"));
    // The document is rendered once before the loop, so only writing the PDF is timed; each
    // iteration overwrites the same file.
    renderer.PrintTalk(*corpus.Talk);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("talk.pdf"));
    for (auto _ : state)
        SavePdf(document, file, QStringLiteral("talk"));
    // The counter records the size of the last file written.
    state.counters["bytes"] = double(QFileInfo(file).size());
}

} // namespace

BENCHMARK(AppendPlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderTalk)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintTalkToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Calling Corpus here builds it if no benchmark ran, so the line count is always printed.
    std::printf("%d talk items, %lld printed lines\n", kItems, static_cast<long long>(Corpus().Lines.size()));
    reporter.PrintRatio("RenderTalk", "AppendPlainText", 3.0);
    benchmark::Shutdown();
    return 0;
}
