// The read side of a talk: its listed name, identifier text, the plain-text transcript used for
// copying, printing and export, and its CSV rows.

#include "core/talk.h"

#include "core/csv_file.h"
#include "core/firm.h"
#include "core/manager.h"
#include "ticket/ticket.h"

#include <iterator>
#include <limits>

namespace {

// One row per item type: the column prefix of each transcript line and, where set, the label of an
// event.
struct TItemMark {
    const char* Mark;
    const char* Label; // nullptr: the item's own text stands alone
};

// By TTalkItemType. The first column tells events ("^") from phrases, the second local ("#")
// from counterparty items.
constexpr TItemMark kItemMarks[] = {
    {"", nullptr}, // titNone: no line
    {"   ", "#MARKER UNKNOWN!#"},
    {" # ", "#MARKER UNKNOWN!#"},
    {"   ", nullptr},
    {" # ", nullptr},
    {"^  ", nullptr},
    {"^# ", nullptr},
    {"   ", nullptr},
    {" # ", nullptr},
    {"^  ", "#INTERRUPT#"},
    {"^# ", "#INTERRUPT#"},
    {"^  ", "#CONFIRMATION#"},
    {"^# ", "#CONFIRMATION#"},
    {"^  ", "#DELETE CONFIRMATION#"},
    {"^# ", "#DELETE CONFIRMATION#"},
    {"^  ", "#END REMOTE#"},
    {"^# ", "#END LOCAL#"},
    {"^  ", "#DEAL CONFIRMED#"},
    {"^# ", "#DEAL CONFIRMED#"},
    {"^  ", "#BELL#"},
    {"^# ", "#BELL#"},
    {"^  ", "#CONNECTION LOST REMOTE#"},
    {"^# ", "#CONNECTION LOST LOCAL#"},
};
// Adding a type after titOutConnLost without a row here fails to compile, but a row out of order
// is not caught.
static_assert(std::size(kItemMarks) == titOutConnLost + 1);

bool KnownType(TTalkItemType aType)
{
    // The cast to unsigned turns a negative value into a large one, so a single comparison rejects
    // both ends.
    return unsigned(aType) < std::size(kItemMarks);
}

bool IsTicketItem(TTalkItemType aType)
{
    return aType == titInTicket || aType == titOutTicket;
}

bool IsConfirmationItem(TTalkItemType aType)
{
    return aType == titInConfirmation || aType == titOutConfirmation;
}

} // namespace

QString TalkItemMark(TTalkItemType aType)
{
    return KnownType(aType) ? QString::fromLatin1(kItemMarks[aType].Mark) : QString();
}

QString TalkItemLabel(TTalkItemType aType)
{
    // Empty both for unknown types and for rows whose label is null, such as text items.
    return KnownType(aType) && kItemMarks[aType].Label ? QString::fromLatin1(kItemMarks[aType].Label) : QString();
}

// Phrase items print their text line by line under the mark. All other types print as one line of
// label and text.
bool TalkItemCarriesPhrase(TTalkItemType aType)
{
    switch (aType) {
    case titInText: case titOutText:
    case titInTicket: case titOutTicket:
    case titInGiveWord: case titOutGiveWord:
    case titInConfirmation: case titOutConfirmation:
        return true;
    default:
        return false;
    }
}

namespace {

// An item without a valid time prints as zeros, so every line's prefix keeps the same width.
QString StampTime(const QDateTime& aTime)
{
    return aTime.isValid() ? aTime.toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("00:00:00");
}

} // namespace

// Cut at CR, LF and CR LF; a final line break opens no empty line, an empty text no line.
QStringList TKoviChatTalk::SplitLines(const QString& aText)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < aText.size()) {
        const QChar c = aText[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines << aText.mid(start, i - start);
        // A CR directly followed by LF is one break: "a\r\nb" gives "a","b", while "a\r\rb" gives
        // "a","","b".
        if (c == u'\r' && i + 1 < aText.size() && aText[i + 1] == u'\n')
            ++i;
        start = ++i;
    }
    // If the text ends with a break, start equals the size and nothing more is added.
    if (start < aText.size())
        lines << aText.mid(start);
    return lines;
}

QString TKoviChatTalk::PaddedNumber(int32_t aValue, int aDigits)
{
    // Widening to 64 bits before negating keeps the lowest int32 from overflowing. For example,
    // -42 with 9 digits gives "-000000042", with the sign outside the padding.
    const qint64 value = aValue;
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(aDigits, u'0');
    return value < 0 ? u'-' + digits : digits;
}

QString TKoviChatTalk::GetDisplayName() const
{
    const QString shortName = fCpFirm ? fCpFirm->ShortName() : QString();
    QString name = shortName;
    // Only incoming talks add the user. Firm "AB", user "U" and subject "FX" give "AB-U [FX]";
    // with no firm the result is "U [FX]".
    if (fCallDirection == dIncoming && !fCpUserName.isEmpty())
        name = shortName.isEmpty() ? fCpUserName : shortName % u'-' % fCpUserName;
    return name % u" [" % fSubject % u']';
}

QString TKoviChatTalk::TalkIDAsString() const
{
    // Talk 123 gives "ZU0000000123". A negative id keeps its sign after the prefix.
    return u"ZU" % PaddedNumber(fServerTalkID, 10);
}

void TKoviChatTalk::GetTalkText(QStringList& Lines, TTalkDisplayOptions Options) const
{
    for (const TTalkItem& item : fTalkItemsList) {
        const TTalkItemType type = item.fInf.fTalkItemType;
        // titNone items print nothing, and ticket changes are dropped unless tdoTickets is set.
        if (type == titNone || (IsTicketItem(type) && !Options.Contains(tdoTickets)))
            continue;
        const QString prefix = Options.Contains(tdoTimeStamps) ? StampTime(item.fInf.fTimeStamp) + u' ' : QString();
        const QString head = prefix + TalkItemMark(type);
        if (TalkItemCarriesPhrase(type)) {
            for (const QString& line : SplitLines(item.fText))
                Lines << head + line;
            // A confirmation prints its text first, then its label on a line of its own under the
            // same head.
            if (IsConfirmationItem(type))
                Lines << head + TalkItemLabel(type);
        } else {
            // Event lines always get a space after the label, even when the item's text is empty.
            Lines << head % TalkItemLabel(type) % u' ' % item.fText;
        }
    }
}

int TKoviChatTalk::GetChatChars(TTalkDisplayOptions aOptions) const
{
    qsizetype count = fSubject.size();
    for (const TTalkItem& item : fTalkItemsList) {
        if (IsTicketItem(item.fInf.fTalkItemType) && !aOptions.Contains(tdoTickets))
            continue;
        // Each CR LF counts as nothing, so "ab\r\ncd" adds 4. titNone items are counted here too,
        // unlike in GetTalkText.
        count += item.fText.size() - 2 * item.fText.count(QStringLiteral("\r\n"));
    }
    // Clamped so that a huge total cannot wrap when narrowed to int.
    return int(qMin<qsizetype>(count, std::numeric_limits<int>::max()));
}

QDateTime TKoviChatTalk::GetConfirmationTimeStamp() const
{
    // Only a mutually agreed deal has a time: that of the latest confirmation item, from either
    // side.
    if (!fConfirmationStatus.Contains(ctWeAgreed) || !fConfirmationStatus.Contains(ctTheyAgreed))
        return QDateTime();
    for (auto it = fTalkItemsList.rbegin(); it != fTalkItemsList.rend(); ++it)
        if (IsConfirmationItem(it->fInf.fTalkItemType))
            return it->fInf.fTimeStamp;
    return QDateTime();
}

QString TKoviChatTalk::StatusWord() const
{
    const bool we = fConfirmationStatus.Contains(ctWeAgreed);
    const bool they = fConfirmationStatus.Contains(ctTheyAgreed);
    // Agreement is read from fConfirmationStatus, which LoadTalkBody rebuilds from the 'c' and 'u'
    // records.
    switch (fState) {
    case tsCall:
        return QStringLiteral("Call");
    case tsTalk:
        if (we && they)
            return QStringLiteral("Deal");
        // A one-sided confirmation that comes with a pre-confirmation flag is still talk.
        if (fConfirmationStatus == TConfirmationStatus{ctWeAgreed} ||
            fConfirmationStatus == TConfirmationStatus{ctTheyAgreed})
            return QStringLiteral("Confirm");
        return QStringLiteral("Talk");
    case tsIsFinished:
        // A finished talk that only one side had agreed counts as withdrawn; with no agreement at
        // all, it simply finished.
        return we && they ? QStringLiteral("Deal") : we || they ? QStringLiteral("Withdraw") : QStringLiteral("Finish");
    case tsIsRejected:
        return QStringLiteral("Reject");
    default:
        return QString();
    }
}

void TKoviChatTalk::SaveToCSV(QStringList& Lines, bool IncludeHeaders, bool IncludeText,
                              TTalkDisplayOptions Options) const
{
    // These are called without an object below, so GetCSVText and GetCSVTypedText must be static
    // members.
    const auto cell = &TKoviChatTicket::GetCSVText;
    const auto typed = &TKoviChatTicket::GetCSVTypedText;
    QString text;
    if (IncludeText) {
        QStringList lines;
        // The transcript follows the same display options, and every line, the last included, ends
        // with CR LF.
        GetTalkText(lines, Options);
        for (const QString& line : lines)
            text += line % u"\r\n";
    }
    QString headers = QStringLiteral(
        "CALLID;CALLDIR;CALLSTATUS;CALLSTARTED;CALLENDED;OURUSER;OUREMAIL;THEIRUSER;THEIREMAIL;THEIRFIRM;CALLTOPIC;"
        "CALLTEXT;");
    // A negative server number exports an empty id cell, while zero still prints ZU0000000000.
    QString data = cell(fServerTalkID < 0 ? QString() : TalkIDAsString()) %
                   cell(fCallDirection == dIncoming ? QStringLiteral("In") : QStringLiteral("Out")) %
                   cell(StatusWord()) % cell(CsvDateTime(fTalkStart)) % cell(CsvDateTime(fTalkEnd)) %
                   typed(fThisUserName) % typed(fThisUserEMail) % typed(fCpUserName) % typed(fCpUserEMail) %
                   typed(fCpFirm ? fCpFirm->ShortName() : QString()) % typed(fSubject) % typed(text);
    // The ticket appends its own columns after CALLTEXT in both rows, keeping headers and data
    // aligned.
    fTicket->SaveToCSV(headers, true);
    fTicket->SaveToCSV(data, false);
    if (IncludeHeaders)
        Lines << headers;
    // Headers are added only when asked for, and always before the data row.
    Lines << data;
}

void TKoviChatTalk::SaveToCSV(const QString& aCSVName, bool IncludeHeaders, bool IncludeText,
                              TTalkDisplayOptions Options) const
{
    QStringList lines;
    SaveToCSV(lines, IncludeHeaders, IncludeText, Options);
    WriteCsvFile(aCSVName, lines);
}
