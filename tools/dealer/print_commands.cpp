/*
 * Carries out "print" and "print-trade": the words after the verb become flags, object names and a
 * file name, and each name is resolved to a talk or trade, failing on the first unknown one before
 * anything is drawn. The objects are rendered in order into one QTextDocument with a page break
 * between them, saved as PDF or as UTF-8 text, and reported with a "printed" event. Every failure
 * is thrown as EDealerCommandError, so the caller of Execute reports it like any failed command.
 */
#include "dealer/print_commands.h"

#include "core/manager.h"
#include "core/trade.h"
#include "dealer/event_line.h"
#include "dealer/talk_commands.h"
#include "ticket/ticket_print.h"
#include "ticket/ticket_render.h"

#include <QSaveFile>
#include <QTextDocument>

namespace {

// Marked noreturn: code after a Fail call never runs.
[[noreturn]] void Fail(const QString& text) { throw EDealerCommandError(text); }

// What the print preview shows: time stamps, and ticket changes among the phrases.
constexpr TTalkDisplayOptions kPrintOptions{tdoTimeStamps, tdoTickets};

void WriteText(const QString& text, const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    // A final newline is added so that the text file ends with a line break.
    const QByteArray bytes = text.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        Fail(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
}

} // namespace

bool TDealerPrintCommands::Execute(const QString& verb, const QString& rest)
{
    if (verb == u"print")
        PrintTalks(rest);
    else if (verb == u"print-trade")
        PrintTrades(rest);
    else
        return false;
    return true;
}

TDealerPrintCommands::TPrintArgs TDealerPrintCommands::ParseArgs(const QString& rest, const QString& usage)
{
    TPrintArgs args;
    // Flags may sit anywhere among the words, and every other word is a name: "print --text 3 ZU12
    // out.txt" gives names 3 and ZU12 with file out.txt.
    for (const QString& word : rest.split(u' ', Qt::SkipEmptyParts)) {
        if (word == u"--text")
            args.Text = true;
        else if (word == u"--with-talk")
            args.WithTalk = true;
        else
            args.Names << word;
    }
    // At least one word is needed, since the last word is always taken as the file name.
    if (args.Names.isEmpty())
        Fail(QStringLiteral("usage: ") + usage);
    args.FileName = args.Names.takeLast();
    return args;
}

void TDealerPrintCommands::Save(const QTextDocument& document, const TPrintArgs& args, const QString& title, int objects)
{
    if (args.Text) {
        // The text form keeps only the document's plain text, without fonts or page layout.
        WriteText(document.toPlainText(), args.FileName);
    } else {
        try {
            SavePdf(document, args.FileName, title);
        } catch (const ETicketPrintError& e) {
            Fail(e.Message());
        }
    }
    // Reached only after a successful save, because each failure above throws first.
    TEventLine(QStringLiteral("printed"))
        .Add(QStringLiteral("file"), args.FileName)
        .Add(QStringLiteral("format"), args.Text ? QStringLiteral("text") : QStringLiteral("pdf"))
        .Add(QStringLiteral("objects"), objects)
        .Print();
}

// Each talk on its own page.
void TDealerPrintCommands::PrintTalks(const QString& rest)
{
    const TPrintArgs args = ParseArgs(rest, QStringLiteral("print [--text] [TALK...] FILE"));
    std::vector<TKoviChatTalk*> talks;
    // With no names, TalkArg falls back to the current talk, or fails with "no current talk".
    if (args.Names.isEmpty())
        talks.push_back(fTalks.TalkArg({}, 0));
    for (const QString& name : args.Names)
        talks.push_back(fTalks.TalkArg({name}, 0));
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    TTicketRenderer renderer(&document, nullptr, kPrintOptions);
    renderer.BeginPrint();
    for (TKoviChatTalk* talk : talks) {
        // A page break comes before each talk except the one at the front of the list.
        if (talk != talks.front())
            renderer.AddPageBreak();
        talk->LoadPrivateComm();
        renderer.PrintTalk(*talk);
    }
    renderer.EndPrint();
    // The first talk's display name becomes the document title.
    Save(document, args, talks.front()->GetDisplayName(), int(talks.size()));
}

// Each trade on its own page; --with-talk adds the transcript of the trade's talk.
void TDealerPrintCommands::PrintTrades(const QString& rest)
{
    const TPrintArgs args = ParseArgs(rest, QStringLiteral("print-trade [--text] [--with-talk] N... FILE"));
    // ParseArgs checks before it takes the file name off, so "print-trade out.pdf" passes there
    // with one word and leaves no names; this check catches that case.
    if (args.Names.isEmpty())
        Fail(QStringLiteral("usage: print-trade [--text] [--with-talk] N... FILE"));
    std::vector<TKoviChatTrade*> trades;
    for (const QString& name : args.Names) {
        bool ok = false;
        // A name that is not a number, or a number with no trade, fails the whole command before
        // anything is rendered.
        const int32_t no = name.toInt(&ok);
        TKoviChatTrade* trade = ok ? fManager.FindTrade(no) : nullptr;
        if (!trade)
            Fail(QStringLiteral("no trade %1").arg(name));
        trades.push_back(trade);
    }
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    TTicketRenderer renderer(&document, nullptr, kPrintOptions);
    renderer.BeginPrint();
    for (TKoviChatTrade* trade : trades) {
        if (trade != trades.front())
            renderer.AddPageBreak();
        // The talk's private comment is loaded only when the transcript is printed and the trade
        // has a talk.
        if (args.WithTalk && trade->Talk())
            trade->Talk()->LoadPrivateComm();
        renderer.PrintTrade(*trade, args.WithTalk);
    }
    renderer.EndPrint();
    Save(document, args, QStringLiteral("KOVI Dealing - ticket %1").arg(trades.front()->TradeNo()), int(trades.size()));
}
