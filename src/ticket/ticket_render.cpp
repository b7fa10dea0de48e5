// Writing printouts into the document: titles, the framed ticket block, the transcript and the
// footer, each range in its font.
#include "ticket/ticket_render.h"

#include "core/firm.h"
#include "core/trade.h"
#include "diag/system_info.h"
#include "ticket/ticket.h"

#include <QTextDocument>

namespace {

// Five spaces put in front of every line of a talk or trade printout, through TMarginScope.
const QString kTalkMargin = QStringLiteral("     ");

// The own firm as a confirmation names it: its full name, else its short name.
QString FirmName(const TKoviChatFirm* firm)
{
    // Without a firm the name is empty, so the line keeps its label and shows nothing.
    if (!firm)
        return QString();
    return firm->FirmName().isEmpty() ? firm->ShortName() : firm->FirmName();
}

QString ShortName(const TKoviChatFirm* firm)
{
    return firm ? firm->ShortName() : QString();
}

bool IsConfirmationItem(TTalkItemType type)
{
    return type == titInConfirmation || type == titOutConfirmation;
}

bool IsTicketItem(TTalkItemType type)
{
    return type == titInTicket || type == titOutTicket;
}

QString OrderStatusLine(const TKoviChatTrade& trade)
{
    // Only order and match states add a line to the ticket block, and a withdrawal in progress
    // still reads as placed. Every other status adds none.
    const char* text = nullptr;
    switch (trade.Status()) {
    case trOrderRejected: text = "QURO Order Rejected: "; break;
    case trOrderPlaced:
    case trWithdrawingOrder: text = "QURO Order Placed: "; break;
    case trOrderWithdrawn: text = "QURO Order Withdrawn: "; break;
    case trMatched: text = "QURO Matched: "; break;
    default: return QString();
    }
    return QString::fromLatin1(text) + trade.StatusText();
}

// A trade prints as confirmed in these states, order outcomes included; any other status prints
// "Ticket Not Confirmed".
bool IsConfirmedStatus(TKoviTradeStatus status)
{
    switch (status) {
    case trConfirmed: case trOrderRejected: case trOrderPlaced: case trWithdrawingOrder: case trOrderWithdrawn:
    case trMatched:
        return true;
    default:
        return false;
    }
}

// Talks and trades are printed with a margin; the renderer's own margin comes back afterwards,
// also when a line throws.
class TMarginScope {
public:
    // The old margin is copied before the new value goes in, and the destructor puts that copy
    // back.
    TMarginScope(QString& margin, const QString& value) : fMargin(margin), fSaved(margin) { fMargin = value; }
    ~TMarginScope() { fMargin = fSaved; }
    TMarginScope(const TMarginScope&) = delete;
    TMarginScope& operator=(const TMarginScope&) = delete;

private:
    QString& fMargin;
    QString fSaved;
};

class TPrintScope {
public:
    // Brackets the scope's lines in one print pair, so an exception still ends it.
    explicit TPrintScope(TTicketRenderer& renderer) : fRenderer(renderer) { fRenderer.BeginPrint(); }
    ~TPrintScope() { fRenderer.EndPrint(); }
    TPrintScope(const TPrintScope&) = delete;
    TPrintScope& operator=(const TPrintScope&) = delete;

private:
    TTicketRenderer& fRenderer;
};

} // namespace

// fTarget starts null, so SetTarget's closing of open prints touches no document. The default
// fonts are set up before any line can need them.
TTicketRenderer::TTicketRenderer(QTextDocument* aTarget, const TTalkFonts* aFonts, TTalkDisplayOptions aOptions)
    : fTarget(nullptr), fFonts(aFonts), fOptions(aOptions)
{
    fDefaultFonts.Init();
    SetTarget(aTarget);
}

TTicketRenderer::~TTicketRenderer()
{
    // Closes a print bracket left open by unbalanced BeginPrint calls, so the document is not left
    // inside an edit block.
    while (fPrintDepth > 0)
        EndPrint();
}

void TTicketRenderer::SetTarget(QTextDocument* aTarget)
{
    // An open edit block belongs to the old document and is closed before the switch.
    while (fPrintDepth > 0)
        EndPrint();
    fTarget = aTarget;
    fCursor = aTarget ? QTextCursor(aTarget) : QTextCursor();
    fCursor.movePosition(QTextCursor::End);
    // The document's first line exists from the start: the first line written goes into it.
    fFreshDocument = aTarget && aTarget->isEmpty();
    // A line break pending for the old document must not carry over to the new one.
    fLineBreakPending = false;
}

const TTalkFonts& TTicketRenderer::FontsOrDefault() const
{
    return fFonts ? *fFonts : fDefaultFonts;
}

void TTicketRenderer::BeginPrint()
{
    // Only the outermost call opens the edit block. The depth is counted even when there is no
    // target.
    if (fPrintDepth++ == 0 && fTarget)
        fCursor.beginEditBlock();
}

void TTicketRenderer::EndPrint()
{
    // An unmatched call at depth 0 does nothing; the block closes when the last open pair ends.
    if (fPrintDepth > 0 && --fPrintDepth == 0 && fTarget)
        fCursor.endEditBlock();
}

void TTicketRenderer::Clear()
{
    if (!fTarget)
        return;
    // clear leaves an empty document, so SetTarget moves the cursor to it and marks it fresh
    // again.
    fTarget->clear();
    SetTarget(fTarget);
}

// Lines are appended as text: the line break goes in front of the next line's first piece, so a
// line costs one insertion per font run and no separate block insertion.
void TTicketRenderer::NewLine()
{
    // Example: in an empty document, AddLine("A") then AddLine("B") writes "A" into the existing
    // first line. The second call only sets the pending break, which Write puts in front of "B".
    if (fFreshDocument)
        fFreshDocument = false;
    else
        fLineBreakPending = true;
}

void TTicketRenderer::Write(const QString& aText, const QTextCharFormat& aFormat)
{
    // A pending break goes in even with empty text, so an empty line still becomes a line of its
    // own.
    if (fLineBreakPending) {
        fLineBreakPending = false;
        // QTextCursor turns the paragraph separator into a block break.
        fCursor.insertText(QChar(QChar::ParagraphSeparator) + aText, aFormat);
    } else if (!aText.isEmpty()) {
        fCursor.insertText(aText, aFormat);
    }
}

void TTicketRenderer::AddLine(const QString& aText, const QTextCharFormat& aFormat)
{
    if (!fTarget)
        return;
    const QString escaped = EscapeControls(aText);
    qsizetype start = 0;
    // i runs one past the end so the last piece is written too, and an empty text still makes one
    // empty line. "a\r\nb" writes "a", skips the LF of the CR LF pair and then writes "b"; a lone
    // CR or LF also ends a line.
    for (qsizetype i = 0; i <= escaped.size(); ++i) {
        const bool end = i == escaped.size();
        if (!end && escaped[i] != u'\r' && escaped[i] != u'\n')
            continue;
        NewLine();
        Write(escaped.mid(start, i - start), aFormat);
        if (!end && escaped[i] == u'\r' && i + 1 < escaped.size() && escaped[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
}

void TTicketRenderer::AddBoxLine(const QString& aText, const QTextCharFormat& aFormat)
{
    if (!fTarget)
        return;
    // BoxLines supplies the margin and the frame; each piece becomes its own line in the same
    // format.
    for (const QString& line : BoxLines(aText, fLeftMargin)) {
        NewLine();
        Write(line, aFormat);
    }
}

void TTicketRenderer::AddSeparator(const QTextCharFormat& aFormat)
{
    if (!fTarget)
        return;
    NewLine();
    // The margin, then '+', 78 dashes and '+': 80 characters, as wide as a framed line.
    Write(fLeftMargin % u'+' % QString(kBoxLineWidth - 2, u'-') % u'+', aFormat);
}

void TTicketRenderer::AddPageBreak()
{
    // Three empty lines, then the marker. PaperCopy later removes the marker together with all
    // empty lines directly before it.
    AddLine(QStringLiteral("\r\n\r\n\r\n") + kPageBreakMarker, FontsOrDefault().TicketFont);
}

void TTicketRenderer::AddTitle(const QString& aTitle)
{
    const QTextCharFormat& font = FontsOrDefault().TicketFont;
    // A lone CR LF gives two empty lines above the title.
    AddLine(QStringLiteral("\r\n"), font);
    QTextCharFormat bold = font;
    bold.setFontWeight(QFont::Bold);
    AddLine(fLeftMargin + aTitle, bold);
}

void TTicketRenderer::AddFooter()
{
    // The system user name is looked up once, at the first footer, unless SetUserName has set one.
    if (fUserName.isEmpty())
        fUserName = WindowsUserName();
    // One reading of the settable clock, so the printed time and date agree.
    const QDateTime now = Now();
    AddLine(fLeftMargin + QStringLiteral("The document is prepared in KOVI Dealing. Printed by %1 %2 %3")
                              .arg(fUserName, PrintTime(now), PrintDate(now.date())),
            FontsOrDefault().TicketFont);
}

void TTicketRenderer::AddCharCount(const TKoviChatTalk& aTalk)
{
    AddLine(fLeftMargin + QStringLiteral("( %1 CHARS )").arg(aTalk.GetChatChars(fOptions)), FontsOrDefault().TicketFont);
}

void TTicketRenderer::PrintTicketBlock(const TTicketBlock& aBlock)
{
    const QTextCharFormat& font = FontsOrDefault().TicketFont;
    const QDate today = Now().date();
    // box frames one text. expanded first fills a template line from the ticket, and frames an
    // empty line when there is no ticket.
    const auto box = [&](const QString& text) { AddBoxLine(text, font); };
    const auto expanded = [&](const QString& text) {
        box(aBlock.Ticket ? ExpandTemplate(*aBlock.Ticket, text, today) : QString());
    };

    AddSeparator(font);
    if (!aBlock.Subject.isEmpty())
        box(aBlock.Subject);
    // Without a counterpart user, the line names only the firm.
    box(aBlock.CpUser.isEmpty() ? QStringLiteral("Dealing with %1").arg(aBlock.CpFirm)
                                : QStringLiteral("Dealing with %1, %2").arg(aBlock.CpUser, aBlock.CpFirm));
    box(QStringLiteral("Trade date ") + PrintDate(aBlock.TradeDate));
    if (aBlock.Ticket)
        for (const QString& line : TicketTemplate(*aBlock.Ticket))
            expanded(line);
    // The two comment lines are framed whether or not the ticket has a template.
    expanded(QStringLiteral("Comment $COMM1$"));
    expanded(QStringLiteral("Comment $COMM2$"));
    box(QStringLiteral("Our Firm : ") + aBlock.OwnFirm);
    box(QStringLiteral("Our User : ") + aBlock.OwnUser);
    box(QStringLiteral("Our Email : ") + aBlock.OwnEMail);
    box(QStringLiteral("Their Email : ") + aBlock.CpEMail);
    box(aBlock.Confirmed ? QStringLiteral("Ticket Confirmed : %1, %2")
                               .arg(PrintTime(aBlock.ConfirmationTime), PrintDate(aBlock.ConfirmationTime.date()))
                         : QStringLiteral("Ticket Not Confirmed"));
    if (!aBlock.ExtraLine.isEmpty())
        box(aBlock.ExtraLine);
    AddSeparator(font);
    const QStringList comment =
        aBlock.Ticket ? TKoviChatTalk::SplitLines(aBlock.Ticket->ItemValue(tiPrivateCom)) : QStringList();
    // There are at least three User Info lines. A one-line comment gives #1 with its text, then
    // empty #2 and #3; a comment of more than three lines is printed in full.
    int number = 0;
    for (const QString& line : comment)
        box(QStringLiteral("User Info #%1 %2").arg(++number).arg(line));
    while (number < 3)
        box(QStringLiteral("User Info #%1 ").arg(++number));
    AddSeparator(font);
    // An empty line after the closing frame.
    AddLine(QString(), font);
}

void TTicketRenderer::PrintTalk(const TKoviChatTalk& aTalk)
{
    if (!fTarget)
        return;
    // One edit block for the whole printout. The margin scope is made later, so it is undone first
    // when the function ends.
    TPrintScope print(*this);
    TMarginScope margin(fLeftMargin, kTalkMargin);
    AddTitle(QStringLiteral("KOVI Dealing - negotiations ticket ") + aTalk.TalkIDAsString());
    const TConfirmationStatus status = aTalk.ConfirmationStatus();
    TTicketBlock block;
    block.Ticket = aTalk.Ticket();
    block.Subject = aTalk.Subject();
    // Confirmed only when both sides agreed. The trade date is then the confirmation's date, if
    // valid, and otherwise the day the talk started.
    block.Confirmed = status.Contains(ctWeAgreed) && status.Contains(ctTheyAgreed);
    block.ConfirmationTime = aTalk.GetConfirmationTimeStamp();
    block.TradeDate = block.Confirmed && block.ConfirmationTime.isValid() ? block.ConfirmationTime.date()
                                                                          : aTalk.TalkStart().date();
    block.OwnFirm = FirmName(aTalk.ThisFirm());
    block.OwnUser = aTalk.ThisUserName();
    block.OwnEMail = aTalk.ThisUserEMail();
    block.CpFirm = ShortName(aTalk.CpFirm());
    block.CpUser = aTalk.CpUserName();
    block.CpEMail = aTalk.CpUserEMail();
    PrintTicketBlock(block);
    PrintTalkText(aTalk);
    AddLine(QString(), FontsOrDefault().TicketFont);
    AddCharCount(aTalk);
    AddFooter();
}

void TTicketRenderer::PrintTrade(const TKoviChatTrade& aTrade, bool IncludeTalkText)
{
    if (!fTarget)
        return;
    TPrintScope print(*this);
    TMarginScope margin(fLeftMargin, kTalkMargin);
    AddTitle(QStringLiteral("KOVI Dealing - ticket ") + QString::number(aTrade.TradeNo()));
    // May be null. Subject, counterpart user and email then stay empty, so the dealing line names
    // only the firm.
    const TKoviChatTalk* talk = aTrade.Talk();
    TTicketBlock block;
    block.Ticket = aTrade.Ticket();
    block.Confirmed = IsConfirmedStatus(aTrade.Status());
    block.TradeDate = aTrade.TradeDate().date();
    // The entry date fills the confirmation time.
    block.ConfirmationTime = aTrade.EntryDate();
    block.OwnFirm = FirmName(aTrade.Firm());
    block.OwnUser = aTrade.UserName();
    block.OwnEMail = aTrade.UserEMail();
    block.CpFirm = aTrade.CpFirmShort();
    if (talk) {
        block.Subject = talk->Subject();
        block.CpUser = talk->CpUserName();
        block.CpEMail = talk->CpUserEMail();
    }
    block.ExtraLine = OrderStatusLine(aTrade);
    PrintTicketBlock(block);
    if (IncludeTalkText && talk) {
        PrintTalkText(*talk);
        AddLine(QString(), FontsOrDefault().TicketFont);
        AddCharCount(*talk);
    }
    AddFooter();
}

void TTicketRenderer::PrintTalkText(const TKoviChatTalk& aTalk)
{
    if (!fTarget)
        return;
    TPrintScope print(*this);
    // Header lines are left out while the talk is in state tsCall.
    if (aTalk.State() != tsCall) {
        const QTextCharFormat& font = FontsOrDefault().TimeFont;
        const TKoviChatFirm* cpFirm = aTalk.CpFirm();
        const QDateTime start = aTalk.TalkStart();
        // For a firm that is a currency makler, the To line also carries the user and firm IDs.
        const bool maker = aTalk.ThisFirm() && aTalk.ThisFirm()->IsCurrencyMakler();
        const QString to = maker ? QStringLiteral("To %1 (%2), %3 (%4) %5 %6")
                                       .arg(aTalk.CpUserName(), aTalk.CpUserID(), ShortName(cpFirm),
                                            cpFirm ? cpFirm->FirmID() : QString(), PrintTime(start),
                                            PrintDate(start.date()))
                                 : QStringLiteral("To %1, %2 %3 %4")
                                       .arg(aTalk.CpUserName(), ShortName(cpFirm), PrintTime(start),
                                            PrintDate(start.date()));
        // fLeftMargin is the margin now in force: the talk margin inside PrintTalk, the renderer's
        // own when this is called alone.
        AddLine(fLeftMargin + to, font);
        AddLine(fLeftMargin + QStringLiteral("Our firm : %1 Our User : %2").arg(FirmName(aTalk.ThisFirm()), aTalk.ThisUserName()),
                font);
        AddLine(fLeftMargin + QStringLiteral("Transaction ID ") + aTalk.TalkIDAsString(), font);
        if (!aTalk.Subject().isEmpty())
            AddLine(fLeftMargin + aTalk.Subject(), font);
    }
    // Ticket events are shown only with tdoTickets. Every other event goes to PrintTalkItem, which
    // may still skip it.
    const bool tickets = fOptions.Contains(tdoTickets);
    for (int i = 0; i < aTalk.GetTalkItemsCount(); ++i) {
        TTalkItemType type = titNone;
        QDateTime time;
        const QString text = aTalk.GetTalkItem(i, type, time);
        if (IsTicketItem(type) && !tickets)
            continue;
        PrintTalkItem(text, type, time);
    }
}

void TTicketRenderer::PrintTalkItem(const QString& aText, TTalkItemType aItemType, const QDateTime& aTimeStamp)
{
    // Events without a mark are not printed at all.
    if (!fTarget || aItemType == titNone || TalkItemMark(aItemType).isEmpty())
        return;
    const TTalkFonts& fonts = FontsOrDefault();
    const bool stamps = fOptions.Contains(tdoTimeStamps);
    const QString stamp = stamps ? PrintTime(aTimeStamp) : QString();
    const QString mark = TalkItemMark(aItemType);
    // One printed line: the margin, the time in its font, then the rest; line breaks inside an
    // event's text are shown, so an event stays one line.
    const auto line = [&](const QString& rest, const QTextCharFormat& font) {
        NewLine();
        QString shown = EscapeControls(rest);
        // EscapeControls keeps CR and LF, so here they are turned into visible \0D and \0A to keep
        // the event on one line.
        if (shown.contains(u'\r') || shown.contains(u'\n'))
            shown.replace(u'\r', QStringLiteral("\\0D")).replace(u'\n', QStringLiteral("\\0A"));
        // With time stamps, the margin goes in front of the time in the time font, and a space
        // precedes the text.
        if (stamps) {
            Write(fLeftMargin + stamp, fonts.TimeFont);
            Write(u' ' + shown, font);
        } else {
            Write(fLeftMargin + shown, font);
        }
    };
    // Phrase events print each of their lines behind the mark, in the out or in font depending on
    // whose event it is. A confirmation adds one more line with its label.
    if (TalkItemCarriesPhrase(aItemType)) {
        const QTextCharFormat& font = IsOwnItemType(aItemType) ? fonts.OutFont : fonts.InFont;
        for (const QString& text : TKoviChatTalk::SplitLines(aText))
            line(mark + text, font);
        if (IsConfirmationItem(aItemType))
            line(mark + TalkItemLabel(aItemType), font);
    } else {
        // Any other event is one line in the marker font: mark, label, a space and the text.
        line(mark % TalkItemLabel(aItemType) % u' ' % aText, fonts.MarkerFont);
    }
}
