// The texts of printouts that do not depend on the document: dates, times, tenor codes, the
// ticket templates and their placeholders, framed lines, and the dealing-style ticket text.
#include "ticket/ticket_render.h"

#include "ticket/decimal.h"
#include "ticket/ticket.h"
#include "ticket/ticket_values.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <array>

namespace {

// Indexed by month minus one in PrintDate, so QDate's months 1..12 map to slots 0..11.
constexpr std::array<QStringView, 12> MonthCodes = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                                    u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
// Indexed by the bool from IsYesValue: false picks slot 0, "No", and true picks slot 1, "Yes".
constexpr std::array<QStringView, 2> PrintYesNoTexts = {u"No", u"Yes"};

// TicketAsText ends every line with this, the last line included.
const QString kLineBreak = QStringLiteral("\r\n");

bool IsWeekday(const QDate& date)
{
    // Qt numbers the days from Monday as 1 to Sunday as 7, so only Saturday and Sunday fail;
    // holidays are not considered.
    return date.dayOfWeek() <= 5;
}

// Steps forward one day at a time: a Saturday or Sunday moves to Monday, and a weekday is returned
// unchanged.
QDate FirstWeekdayOnOrAfter(QDate date)
{
    while (!IsWeekday(date))
        date = date.addDays(1);
    return date;
}

// The codes of settlement dates counted from one day. A later entry replaces an earlier one
// for the same day (late in a short month "1M" and "4W" may fall together).
QHash<QDate, QString> BuildTenorTable(const QDate& today)
{
    QHash<QDate, QString> table;
    // TOD is today as given, even when today is a weekend.
    table.insert(today, QStringLiteral("TOD"));
    // Every later code counts from TOM, not from today: on a Friday, TOM is Monday, SPT is Tuesday
    // and 1W is the Monday after.
    const QDate tom = FirstWeekdayOnOrAfter(today.addDays(1));
    table.insert(tom, QStringLiteral("TOM"));
    table.insert(FirstWeekdayOnOrAfter(tom.addDays(1)), QStringLiteral("SPT"));
    for (int w = 1; w <= 4; ++w)
        table.insert(FirstWeekdayOnOrAfter(tom.addDays(7 * w)), QString::number(w) + u'W');
    // addMonths clamps to the last day of a shorter month, and that day is then moved on to a
    // weekday.
    for (int m = 1; m <= 11; ++m)
        table.insert(FirstWeekdayOnOrAfter(tom.addMonths(m)), QString::number(m) + u'M');
    table.insert(FirstWeekdayOnOrAfter(tom.addMonths(12)), QStringLiteral("1Y"));
    return table;
}

// The table is kept for the day it was built for and built again once the day has changed, so
// a program that runs past midnight never sends yesterday's codes.
struct TTenorCache {
    // Guards Today and Table, and is held while the table is rebuilt.
    QMutex Lock;
    // The day Table was built for; it starts as an invalid QDate.
    QDate Today;
    QHash<QDate, QString> Table;
};

TTenorCache& TenorCache()
{
    // A function-local static is built on first use, and C++11 makes that initialisation
    // thread-safe.
    static TTenorCache cache;
    return cache;
}

// Guards Clock() in both SetClock and Now.
QMutex& ClockLock()
{
    static QMutex lock;
    return lock;
}

TTicketRenderer::TClock& Clock()
{
    // An empty clock makes Now fall back to the system time.
    static TTicketRenderer::TClock clock;
    return clock;
}

std::optional<TDecimal> NumberOf(const QString& aValue)
{
    // Trims the text and canonicalises it before parsing; the optional is empty when the text is
    // not a number.
    return TDecimal::Parse(CanonicalNumber(aValue.trimmed()));
}

bool IsWhole(const TDecimal& value)
{
    // A value is whole when rounding it to zero decimals leaves it unchanged; a non-finite value
    // is never whole.
    return value.IsFinite() && value.Quantize(0) == value;
}

QString WholeText(const TDecimal& value)
{
    return value.Quantize(0).ToString();
}

// Part n (from 1) of the "/" split; empty when there is no such part.
QString PartOf(const QString& value, int n)
{
    const QStringList parts = value.split(u'/');
    // With "A/B", n = 2 gives "B", while n = 3 or n = 0 gives an empty string.
    return n >= 1 && n <= parts.size() ? parts[n - 1] : QString();
}

// These items hold ticket dates, which are printed through PrintDate or TenorCode rather than
// GetItemStr.
bool IsDateItem(TTicketItem item)
{
    switch (item) {
    case tiDate1: case tiDate2: case tiDate3: case tiDealDate: case tiDeliveryDate: case tiPaymentDate:
        return true;
    default:
        return false;
    }
}

int ItemOfKey(QStringView key)
{
    // Linear search with SameText; the first matching index wins, and -1 means the key is unknown.
    for (int i = 0; i < kTicketItemCount; ++i)
        if (SameText(ItemJsonKeys[i], key))
            return i;
    return -1;
}

// A placeholder is an optional prefix (!, ^, * or ~), an item key and an optional ":n" part
// number. For example "^DATE1:2" gives prefix ^, key DATE1 and n = 2.
QString ExpandPlaceholder(const TKoviChatTicket& ticket, const QString& placeholder, const QDate& today)
{
    const QString text = placeholder.toUpper();
    const qsizetype colon = text.indexOf(u':');
    int n = 0;
    if (colon >= 0) {
        bool ok = false;
        // A part number that does not parse throws, while zero or a negative number selects the
        // whole value, as having no colon does.
        n = text.mid(colon + 1).trimmed().toInt(&ok);
        if (!ok)
            throw ETicketError(QStringLiteral("%1 has no valid part number").arg(placeholder));
    }
    QString key = colon < 0 ? text : text.left(colon);
    QChar prefix;
    // Only the first character can be a prefix, so a second prefix character stays in the key and
    // the lookup fails.
    if (!key.isEmpty() && QStringView(u"!^*~").contains(key[0])) {
        prefix = key[0];
        key.remove(0, 1);
    }
    const int index = ItemOfKey(key);
    if (index < 0)
        throw ETicketError(QStringLiteral("%1 ticket item is not found").arg(placeholder));
    const auto item = TTicketItem(index);

    if (IsDateItem(item)) {
        const QString stored = n > 0 ? PartOf(ticket.ItemValue(item), n) : ticket.ItemValue(item);
        if (prefix == u'^')
            return stored.trimmed().isEmpty() ? QString() : TenorCode(ParseTicketDate(stored), today);
        return PrintDate(ParseTicketDate(stored));
    }

    QString value;
    // Each "/" part becomes Yes or No by IsYesValue, so the number of parts is kept.
    if (item == tiReinvest || item == tiRevaluate) {
        QStringList parts;
        for (QStringView part : QStringView(ticket.ItemValue(item)).split(u'/'))
            parts << PrintYesNoTexts[IsYesValue(part)].toString();
        value = parts.join(u'/');
    } else {
        value = ticket.GetItemStr(item);
    }

    // ! on SELL_BUY gives the opposite side's text for the same deal type, and an unknown side
    // gives an empty text; ! on other items is ignored.
    if (item == tiSellBuy && prefix == u'!') {
        const TSellBuy side = ticket.SellBuy();
        const TSellBuy opposite = side == sbSell ? sbBuy : side == sbBuy ? sbSell : sbUnknown;
        value = opposite == sbUnknown ? QString() : TKoviChatTicket::GetSellBuyVal(ticket.DealType(), opposite);
    } else if (item == tiCurrency) {
        if (n > 0) {
            const QStringList parts = value.split(u'/');
            // A single-currency value such as "USD", asked for part 2, gives "RUB".
            value = n <= parts.size() ? parts[n - 1] : n == 1 ? QString() : QStringLiteral("RUB");
        }
    } else if (n > 0) {
        value = PartOf(value, n);
    }

    // Formatting runs after the part is chosen, so "$*RATE:2$" would scale only the second part.
    if (prefix == u'*')
        return PointsText(value);
    if (prefix == u'~')
        return ShortAmountText(value);
    return value;
}

// sell swaps which leg is given and which is received; the lines are expanded later by
// ExpandTemplate.
QStringList FxTemplate(bool sell)
{
    return {
        QStringLiteral("WE $SELL_BUY$ $SUM1$ $CURR:1$ for $RATE$"),
        sell ? QStringLiteral("Give : $SUM1$ $CURR:1$ $DATE1$") : QStringLiteral("Give : $SUM1CC$ $CURR:2$ $DATE1$"),
        QStringLiteral("$THEIR_DETAILS$ ACC"),
        sell ? QStringLiteral("Receive : $SUM1CC$ $CURR:2$ $DATE1$") : QStringLiteral("Receive : $SUM1$ $CURR:1$ $DATE1$"),
        QStringLiteral("$OUR_DETAILS$ ACC"),
    };
}

QStringList FxSwapTemplate(bool sell)
{
    // The near leg uses date part 1 and the far leg part 2, and the far leg reverses the near
    // leg's direction.
    QStringList lines = {QStringLiteral("WE $SELL_BUY$ and $!SELL_BUY$ $SUM1$ $CURR:1$"),
                         QStringLiteral("Rates are $RATE:1$ / $RATE:2$")};
    if (sell)
        lines << QStringLiteral("Give : $SUM1$ $CURR:1$ $DATE1:1$") << QStringLiteral("$THEIR_DETAILS$ ACC")
              << QStringLiteral("Receive : $SUM1CC$ $CURR:2$ $DATE1:1$") << QStringLiteral("$OUR_DETAILS2$ ACC")
              << QStringLiteral("Give : $SUM2CC$ $CURR:2$ $DATE1:2$") << QStringLiteral("$THEIR_DETAILS2$ ACC")
              << QStringLiteral("Receive : $SUM2$ $CURR:1$ $DATE1:2$") << QStringLiteral("$OUR_DETAILS$ ACC");
    else
        lines << QStringLiteral("Give : $SUM1CC$ $CURR:2$ $DATE1:1$") << QStringLiteral("$THEIR_DETAILS2$ ACC")
              << QStringLiteral("Receive : $SUM1$ $CURR:1$ $DATE1:1$") << QStringLiteral("$OUR_DETAILS$ ACC")
              << QStringLiteral("Give : $SUM2$ $CURR:1$ $DATE1:2$") << QStringLiteral("$THEIR_DETAILS$ ACC")
              << QStringLiteral("Receive : $SUM2CC$ $CURR:2$ $DATE1:2$") << QStringLiteral("$OUR_DETAILS2$ ACC");
    return lines;
}

QStringList InterbankTemplate(const TKoviChatTicket& ticket)
{
    // A ticket whose side is neither buy nor sell gets the sell layout here.
    const bool buy = ticket.SellBuy() == sbBuy;
    const QString& date3 = ticket.ItemValue(tiDate3);
    // The interest date comes from DATE3, or from DATE2 when DATE3 is blank. It is printed now as
    // literal text rather than as a placeholder.
    const QString interestDate =
        PrintDate(ParseTicketDate(date3.trimmed().isEmpty() ? ticket.ItemValue(tiDate2) : date3));
    const QString withInterest = QStringLiteral("$SUM1$ $CURR$ $DATE2$ AND $SUM2$ $CURR$ ") + interestDate;
    return {
        QStringLiteral("WE $SELL_BUY$ $SUM1$ $CURR$ at $RATE$"),
        buy ? QStringLiteral("Give : ") + withInterest : QStringLiteral("Give : $SUM1$ $CURR$ $DATE1$"),
        QStringLiteral("$THEIR_DETAILS$ ACC"),
        buy ? QStringLiteral("Receive : $SUM1$ $CURR$ $DATE1$") : QStringLiteral("Receive : ") + withInterest,
        QStringLiteral("$OUR_DETAILS$ ACC"),
        QStringLiteral("Base : $BASE$"),
    };
}

QStringList SpotTemplate(const TKoviChatTicket& ticket, bool sell)
{
    QStringList lines = {
        QStringLiteral("WE $SELL_BUY$ $QTY$ $SECNAME$ for $PRICE$ $DEALDATE$"),
        sell ? QStringLiteral("Give : $QTY$ $SECNAME$ $SUPDATE$") : QStringLiteral("Give : $AMOUNT$ $CURR$ $PAYDATE$"),
        QStringLiteral("$THEIR_DETAILS$ ACC"),
        sell ? QStringLiteral("Receive : $AMOUNT$ $CURR$ $PAYDATE$") : QStringLiteral("Receive : $QTY$ $SECNAME$ $SUPDATE$"),
        QStringLiteral("$OUR_DETAILS$ ACC"),
    };
    // The accrued line is added only when the ticket holds a non-empty accrued value.
    if (!ticket.ItemValue(tiAccrued).isEmpty())
        lines << QStringLiteral("AccruedInt : $ACCINT$");
    lines << QStringLiteral("Settlement : $SCODE$");
    return lines;
}

QStringList RepoTemplate(const TKoviChatTicket& ticket, bool sell)
{
    // Each of the two legs moves the securities on its own supply date, SUPDATE part 1 or 2.
    QStringList lines = {QStringLiteral("WE $SELL_BUY$ and $!SELL_BUY$ $QTY$ $SECNAME$ at $RATE$")};
    if (sell)
        lines << QStringLiteral("Give : $QTY$ $SECNAME$ $SUPDATE:1$") << QStringLiteral("$THEIR_DETAILS$ ACC")
              << QStringLiteral("Receive : $SUM1$ $CURR:2$ $DEALDATE$") << QStringLiteral("$OUR_DETAILS2$ ACC")
              << QStringLiteral("Give : $SUM2$ $CURR:2$ $DATE2$") << QStringLiteral("$THEIR_DETAILS2$ ACC")
              << QStringLiteral("Receive : $QTY$ $SECNAME$ $SUPDATE:2$") << QStringLiteral("$OUR_DETAILS$ ACC");
    else
        lines << QStringLiteral("Give : $SUM1$ $CURR:2$ $DEALDATE$") << QStringLiteral("$THEIR_DETAILS2$ ACC")
              << QStringLiteral("Receive : $QTY$ $SECNAME$ $SUPDATE:1$") << QStringLiteral("$OUR_DETAILS$ ACC")
              << QStringLiteral("Give : $QTY$ $SECNAME$ $SUPDATE:2$") << QStringLiteral("$THEIR_DETAILS$ ACC")
              << QStringLiteral("Receive : $SUM2$ $CURR:2$ $DATE2$") << QStringLiteral("$OUR_DETAILS2$ ACC");
    lines << QStringLiteral("Amount: $AMOUNT$ $CURR:1$");
    // Adds the line only when the stored value is non-empty; the value is not trimmed, so a single
    // space still adds it.
    const auto whenSet = [&](TTicketItem item, const char* line) {
        if (!ticket.ItemValue(item).isEmpty())
            lines << QString::fromLatin1(line);
    };
    whenSet(tiAccrued, "AccruedInt : $ACCINT$");
    whenSet(tiCrossRate, "CrossRate : $CROSSRATE$");
    whenSet(tiSettlement, "Settlement : $SCODE$");
    lines << QStringLiteral("Warrant : $WARRAN$") << QStringLiteral("Reinvest : $REINVEST$")
          << QStringLiteral("Revaluate : $REVAL$");
    whenSet(tiRevalLevel, "RevalLevel : $REVALLEVEL$");
    lines << QStringLiteral("Base : $BASE$");
    return lines;
}

// Lines at CR, LF and CR LF, empty ones kept; an empty text is one empty line.
QStringList LinesOf(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

} // namespace

QString PrintDate(const QDate& aDate)
{
    // Also guards the MonthCodes index; years below 1 print as an empty string.
    if (!aDate.isValid() || aDate.year() < 1)
        return QString();
    // The day is padded to two digits and the year to four, with the month code between them and
    // no separators.
    return QString::number(aDate.day()).rightJustified(2, u'0') % MonthCodes[aDate.month() - 1] %
           QString::number(aDate.year()).rightJustified(4, u'0');
}

QString PrintTime(const QDateTime& aTime)
{
    // Uses 24-hour time; an invalid time prints as zeros.
    return aTime.isValid() ? aTime.toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("00:00:00");
}

QString TenorCode(const QDate& aDate, const QDate& aToday)
{
    if (!aDate.isValid())
        return QString();
    TTenorCache& cache = TenorCache();
    QMutexLocker locker(&cache.Lock);
    // The table is rebuilt whenever a caller's today differs from the cached one, so callers that
    // alternate days rebuild it on each call.
    if (cache.Today != aToday) {
        cache.Table = BuildTenorTable(aToday);
        cache.Today = aToday;
    }
    return cache.Table.value(aDate, QStringLiteral("???"));
}

QString PointsText(const QString& aValue)
{
    const std::optional<TDecimal> number = NumberOf(aValue);
    if (!number)
        return aValue;
    // For example, "0.0015" becomes 15, while "0.00155" becomes 15.5, which is not whole, so the
    // input comes back unchanged.
    const TDecimal points = *number * TDecimal::FromInt(10000);
    return IsWhole(points) ? WholeText(points) : aValue;
}

QString ShortAmountText(const QString& aValue)
{
    const std::optional<TDecimal> number = NumberOf(aValue);
    if (!number || !IsWhole(*number))
        return aValue;
    const TDecimal million = TDecimal::FromInt(1000000);
    const TDecimal thousand = TDecimal::FromInt(1000);
    // For example, 5000000 gives "5M", 2500000 gives "2500K", and 999, 1500.5 and negative amounts
    // come back unchanged.
    if (*number >= million && IsWhole(*number / million))
        return WholeText(*number / million) + u'M';
    if (*number >= thousand && IsWhole(*number / thousand))
        return WholeText(*number / thousand) + u'K';
    return aValue;
}

void TTicketRenderer::SetClock(TClock aClock)
{
    // The clock is assigned under ClockLock, and Now calls it while holding the same lock, so a
    // clock must not call SetClock or Now.
    QMutexLocker locker(&ClockLock());
    Clock() = std::move(aClock);
}

QDateTime TTicketRenderer::Now()
{
    QMutexLocker locker(&ClockLock());
    // The clock runs while the lock is held, so concurrent callers wait for it.
    return Clock() ? Clock()() : QDateTime::currentDateTime();
}

// Text outside "$...$" is copied unchanged and "$$" gives one "$". For example, "Rate $RATE$ $$"
// gives the rate value followed by " $", and an unmatched "$" throws.
QString TTicketRenderer::ExpandTemplate(const TKoviChatTicket& aTicket, const QString& aTemplate, const QDate& aToday)
{
    QString result;
    qsizetype i = 0;
    while (i < aTemplate.size()) {
        if (aTemplate[i] != u'$') {
            // The whole run up to the next "$" is copied in one append.
            const qsizetype next = aTemplate.indexOf(u'$', i);
            const qsizetype end = next < 0 ? aTemplate.size() : next;
            result += QStringView(aTemplate).mid(i, end - i);
            i = end;
            continue;
        }
        const qsizetype close = aTemplate.indexOf(u'$', i + 1);
        if (close < 0)
            throw ETicketError(QStringLiteral("Unterminated $ format string"));
        const QString placeholder = aTemplate.mid(i + 1, close - i - 1);
        result += placeholder.isEmpty() ? QStringLiteral("$") : ExpandPlaceholder(aTicket, placeholder, aToday);
        i = close + 1;
    }
    return result;
}

QString TTicketRenderer::ExpandTemplate(const TKoviChatTicket& aTicket, const QString& aTemplate)
{
    // Today comes from Now, so SetClock decides which tenor codes appear.
    return ExpandTemplate(aTicket, aTemplate, Now().date());
}

QStringList TTicketRenderer::TicketTemplate(const TKoviChatTicket& aTicket)
{
    const bool sell = aTicket.SellBuy() == sbSell;
    switch (aTicket.DealType()) {
    case dtFX:
        return FxTemplate(sell);
    case dtFXSwap:
        return FxSwapTemplate(sell);
    case dtInerbankLend:
        return InterbankTemplate(aTicket);
    case dtSpot:
        return SpotTemplate(aTicket, sell);
    case dtRepo:
        return RepoTemplate(aTicket, sell);
    default:
        // Other deal types get no template lines.
        return {};
    }
}

QString TTicketRenderer::TicketAsText(const TKoviChatTicket& aTicket, const QDate& aToday)
{
    QStringList lines;
    // Only FX and FX swap tickets have a text; any other deal type gives an empty string.
    if (aTicket.DealType() == dtFX)
        lines = {QStringLiteral("I $SELL_BUY$ $~SUM1$ $CURR:1$ AG $CURR:2$ AT $RATE$"),
                 QStringLiteral("VAL $^DATE1$ $DATE1$"), QStringLiteral("CP $OUR_DETAILS:2$"),
                 QStringLiteral("ACC $OUR_DETAILS:1$"), QStringLiteral("ALL AGREED?")};
    else if (aTicket.DealType() == dtFXSwap)
        lines = {QStringLiteral("I $SELL_BUY:1$ AND $SELL_BUY:2$ $~SUM1$ $CURR:1$ AG $CURR:2$ AT $*SWPDIF$"),
                 QStringLiteral("VAL $^DATE1:1$ $DATE1:1$ AND $^DATE1:2$ $DATE1:2$"),
                 QStringLiteral("RATES ARE $RATE:1$ AND $RATE:2$"), QStringLiteral("CP $OUR_DETAILS:2$"),
                 QStringLiteral("ACC $OUR_DETAILS:1$"), QStringLiteral("ALL AGREED?")};
    QString text;
    for (const QString& line : lines)
        text += ExpandTemplate(aTicket, line, aToday) + kLineBreak;
    return text;
}

QString TTicketRenderer::TicketAsText(const TKoviChatTicket& aTicket)
{
    return TicketAsText(aTicket, Now().date());
}

QString TTicketRenderer::EscapeControls(const QString& aText, bool aTabsToo)
{
    // A character is shown when its code is 32 or more, or when it is CR, LF, or a tab while
    // aTabsToo is false.
    const auto shown = [aTabsToo](QChar c) {
        const char16_t u = c.unicode();
        return u >= 32 || u == u'\r' || u == u'\n' || (u == u'\t' && !aTabsToo);
    };
    // When every character is shown, the input is returned without building a copy.
    if (std::all_of(aText.begin(), aText.end(), shown))
        return aText;
    QString result;
    result.reserve(aText.size());
    for (const QChar c : aText) {
        const char16_t u = c.unicode();
        const bool kept = u == u'\r' || u == u'\n' || (u == u'\t' && !aTabsToo);
        // Other codes below 32 become a backslash and two upper-case hex digits: ESC becomes
        // "\1B", and a tab becomes "\09" when aTabsToo is true.
        if (u < 32 && !kept)
            result += u'\\' + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        else
            result += c;
    }
    return result;
}

// Each line is escaped, tabs included, and cut into pieces of kBoxTextWidth code points. Each
// piece is padded with spaces between "|  " and "|", so an empty line still gives one framed line.
QStringList TTicketRenderer::BoxLines(const QString& aText, const QString& aLeftMargin)
{
    QStringList boxes;
    for (const QString& line : LinesOf(aText)) {
        const QString escaped = EscapeControls(line, true);
        qsizetype index = 0;
        do {
            // Pieces end between code points, never inside a surrogate pair.
            const qsizetype start = index;
            int count = 0;
            while (index < escaped.size() && count < kBoxTextWidth) {
                const bool pair = escaped[index].isHighSurrogate() && index + 1 < escaped.size() &&
                                  escaped[index + 1].isLowSurrogate();
                index += pair ? 2 : 1;
                ++count;
            }
            const QStringView piece = QStringView(escaped).mid(start, index - start);
            // The padding counts code points, not display width.
            boxes << aLeftMargin % u"|  " % piece % QString(kBoxTextWidth - count, u' ') % u'|';
        } while (index < escaped.size());
    }
    return boxes;
}
