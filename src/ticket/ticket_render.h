#pragma once
// The printout of negotiations and tickets: a talk transcript, a ticket confirmation block or a
// captured trade written as fixed-width lines into a text document, with fonts on ranges. The
// main window's talk view and the print preview are written by it; the same unit turns a ticket
// into the short dealing-style text a market maker's confirmation carries.
//
// Every printed text is English and fixed: back offices file these pages, so they never follow
// the interface language.

#include "core/talk.h"
#include "ticket/talk_fonts.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTextCursor>

#include <functional>

class QTextDocument;
class TKoviChatTicket;
class TKoviChatTrade;

// The line that ends a page of a printout: shown in the preview, never printed.
inline constexpr QStringView kPageBreakMarker = u"-----Page Break-----";
// Width of a framed line and of the text inside its frame.
inline constexpr int kBoxLineWidth = 80;
inline constexpr int kBoxTextWidth = 76;

// "15MAR2024"; empty for a null or invalid date.
QString PrintDate(const QDate& aDate);
// "hh:mm:ss"; "00:00:00" for no time.
QString PrintTime(const QDateTime& aTime);
// TOD, TOM, SPT, 1W..4W, 1M..11M, 1Y for settlement dates counted from `aToday` on weekdays;
// "???" for any other date, empty for no date.
QString TenorCode(const QDate& aDate, const QDate& aToday);
// A price difference in points: 0.0025 is "25"; a value that is not a whole number of points
// comes back unchanged. Grouping of the current locale is ignored.
QString PointsText(const QString& aValue);
// Whole millions as "1M", whole thousands as "250K"; anything else unchanged.
QString ShortAmountText(const QString& aValue);

class TTicketRenderer {
public:
    using TClock = std::function<QDateTime()>;

    // The document and the fonts are the caller's and must outlive the renderer.
    TTicketRenderer(QTextDocument* aTarget, const TTalkFonts* aFonts, TTalkDisplayOptions aOptions);
    ~TTicketRenderer();
    TTicketRenderer(const TTicketRenderer&) = delete;
    TTicketRenderer& operator=(const TTicketRenderer&) = delete;

    QTextDocument* Target() const { return fTarget; }
    void SetTarget(QTextDocument* aTarget);
    const TTalkFonts* Fonts() const { return fFonts; }
    void SetFonts(const TTalkFonts* aFonts) { fFonts = aFonts; }
    TTalkDisplayOptions Options() const { return fOptions; }
    void SetOptions(TTalkDisplayOptions aOptions) { fOptions = aOptions; }

    // The clock of footers and tenor codes (the local time now unless a test sets one; an empty
    // function restores it), and the name footers give the printing user.
    static void SetClock(TClock aClock);
    static QDateTime Now();
    void SetUserName(const QString& aName) { fUserName = aName; }

    // Bracket many lines: the document lays them out once, at EndPrint. Pairs nest.
    void BeginPrint();
    void EndPrint();
    void Clear();

    void PrintTalk(const TKoviChatTalk& aTalk);
    void PrintTrade(const TKoviChatTrade& aTrade, bool IncludeTalkText);
    void PrintTalkText(const TKoviChatTalk& aTalk);
    void PrintTalkItem(const QString& aText, TTalkItemType aItemType, const QDateTime& aTimeStamp);
    void AddPageBreak();

    // A line as it stands (control characters shown as "\XX", tab and line breaks kept), each
    // line of it a line of the document.
    void AddLine(const QString& aText, const QTextCharFormat& aFormat);
    // Framed lines of exactly 80 characters after the margin: the text cut into pieces of 76 code
    // points; line breaks start a new framed line and every control character is shown as "\XX",
    // so nothing can push the frame out of line.
    void AddBoxLine(const QString& aText, const QTextCharFormat& aFormat);
    void AddSeparator(const QTextCharFormat& aFormat);

    // The placeholders "$[prefix]KEY[:n]$" of a template filled from the ticket; "$$" is a "$".
    // ETicketError for an unterminated "$" or an unknown key.
    static QString ExpandTemplate(const TKoviChatTicket& aTicket, const QString& aTemplate, const QDate& aToday);
    static QString ExpandTemplate(const TKoviChatTicket& aTicket, const QString& aTemplate);
    // The template lines of the ticket's deal type and side (none for an unknown deal type).
    static QStringList TicketTemplate(const TKoviChatTicket& aTicket);
    // The dealing-style confirmation of an FX or FX swap ticket, each line ended by CR LF; empty
    // for other deal types.
    static QString TicketAsText(const TKoviChatTicket& aTicket, const QDate& aToday);
    static QString TicketAsText(const TKoviChatTicket& aTicket);
    // The box lines of the escaped text, margin and frame included.
    static QStringList BoxLines(const QString& aText, const QString& aLeftMargin);
    // Control characters below 32 except tab, CR and LF as "\XX"; with aTabsToo tab as well.
    static QString EscapeControls(const QString& aText, bool aTabsToo = false);

private:
    struct TTicketBlock {
        const TKoviChatTicket* Ticket = nullptr;
        QString Subject;
        bool Confirmed = false;
        QDate TradeDate;
        QDateTime ConfirmationTime;
        QString OwnFirm, OwnUser, OwnEMail;
        QString CpFirm, CpUser, CpEMail;
        QString ExtraLine;
    };

    void PrintTicketBlock(const TTicketBlock& aBlock);
    void AddTitle(const QString& aTitle);
    void AddFooter();
    void AddCharCount(const TKoviChatTalk& aTalk);
    // A new, empty line at the end of the document (the document's first line while it is empty).
    void NewLine();
    void Write(const QString& aText, const QTextCharFormat& aFormat);
    const TTalkFonts& FontsOrDefault() const;

    QTextDocument* fTarget; // not owned
    const TTalkFonts* fFonts; // not owned
    TTalkDisplayOptions fOptions;
    QString fLeftMargin;
    QString fUserName;
    QTextCursor fCursor;
    int fPrintDepth = 0;
    bool fFreshDocument = false;
    bool fLineBreakPending = false;
    TTalkFonts fDefaultFonts;
};
