/*
 * Converts ticket values between their stored text and what editors show. Dates are read in a
 * year-first dash form or a day-first dot form and written in the dash form; numbers lose locale
 * grouping, take "." as their point and are formatted through TDecimal and TNumberPattern. Only
 * the number helpers read the default QLocale.
 */
#include "ticket/ticket_values.h"

#include "ticket/decimal_format.h"
#include "ticket/ticket_codes.h"

#include <QLocale>

namespace {

// A field of one to `maxDigits` ASCII digits.
bool ReadField(QStringView text, int minDigits, int maxDigits, int& value)
{
    // The length check comes first, so a field has at most four digits and the accumulation below
    // cannot overflow; every caller asks for at least one digit, so an empty field fails here.
    if (text.size() < minDigits || text.size() > maxDigits)
        return false;
    value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

// Needs exactly two separators: "2024-03-15" gives fields 2024, 03 and 15, while "2024-03" or
// "2024-03-15-1" give a null date, and QDate then refuses impossible days such as 31.02.
QDate ParseDateFields(QStringView text, QChar separator, bool yearFirst)
{
    const qsizetype a = text.indexOf(separator);
    const qsizetype b = a < 0 ? -1 : text.indexOf(separator, a + 1);
    if (b < 0 || text.indexOf(separator, b + 1) >= 0)
        return QDate();
    const QStringView first = text.left(a);
    const QStringView middle = text.mid(a + 1, b - a - 1);
    const QStringView last = text.mid(b + 1);
    int year = 0;
    int month = 0;
    int day = 0;
    const bool ok = yearFirst
        ? ReadField(first, 4, 4, year) && ReadField(middle, 1, 2, month) && ReadField(last, 1, 2, day)
        : ReadField(first, 1, 2, day) && ReadField(middle, 1, 2, month) && ReadField(last, 4, 4, year);
    if (!ok || year == 0)
        return QDate();
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

} // namespace

QDate ParseTicketDate(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return QDate();
    const QDate date = ParseDateFields(text, u'-', true);
    return date.isValid() ? date : ParseDateFields(text, u'.', false);
}

QString TicketDateToText(const QDate& date)
{
    return date.isValid() ? date.toString(u"yyyy-MM-dd") : QString();
}

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Every code point up to 32 counts as blank, so control characters such as 0x01 are cut too,
    // while no-break spaces stay.
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString StripThousandSeparators(const QString& text)
{
    // Dealers group digits with spaces whatever the locale says: plain, no-break and narrow
    // no-break spaces all separate groups.
    const QString separator = QLocale().groupSeparator();
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F))
            continue;
        result += c;
    }
    if (!separator.isEmpty())
        result.remove(separator);
    return result;
}

QString LocalizeDecimalPoint(const QString& text)
{
    const QString point = QLocale().decimalPoint();
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // Both "." and "," become the locale's point, so "1,5" and "1.5" read alike; a comma typed
        // as grouping becomes a point as well.
        if (c == u'.' || c == u',')
            result += point;
        else
            result += c;
    }
    return result;
}

QString CanonicalNumber(const QString& text)
{
    const QString point = QLocale().decimalPoint();
    QString result = StripThousandSeparators(text);
    // Grouping goes before the point is replaced: with "." as group separator and "," as point,
    // "1.234,5" becomes "1234,5" and then "1234.5".
    if (point != u".")
        result.replace(point, QStringLiteral("."));
    return result;
}

QString FormatTicketNumber(QStringView text, int decimals)
{
    const std::optional<TDecimal> value = TDecimal::Parse(text);
    return value ? FormatDecimal(*value, TNumberPattern::Decimals(decimals)) : QString();
}

QString FormatTicketNumberPattern(QStringView text, QStringView pattern)
{
    const std::optional<TDecimal> value = TDecimal::Parse(text);
    return value ? FormatDecimal(*value, TNumberPattern::Parse(pattern)) : QString();
}

bool IsYesValue(QStringView text)
{
    text = text.trimmed();
    // Only these texts count as no; "Y", "2" or "00" all give true.
    return !(text.isEmpty() || SameText(text, u"N") || text == u"0" ||
             SameText(text, u"FALSE"));
}

QString JoinPair(QStringView first, QStringView second)
{
    first = first.trimmed();
    second = second.trimmed();
    if (first.isEmpty() && second.isEmpty())
        return QString();
    return first + u'/' + second;
}

TPair SplitPair(QStringView text)
{
    const qsizetype slash = text.indexOf(u'/');
    // No slash, or more than one, leaves both parts empty: "a/b/c" does not split.
    if (slash < 0 || text.indexOf(u'/', slash + 1) >= 0)
        return {};
    return {text.left(slash).trimmed().toString(), text.mid(slash + 1).trimmed().toString()};
}

bool TryParseBase(QStringView text, int& divisor)
{
    text = text.trimmed();
    if (SameText(text, u"ACTUAL")) {
        divisor = 0;
        return true;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // Non-numeric text and negatives fail and leave divisor unchanged; "360" gives 360, and "0"
    // gives 0, the same as ACTUAL.
    if (!ok || value < 0)
        return false;
    divisor = value;
    return true;
}

double YearFraction(const QDate& start, const QDate& end, int divisor)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    // Both dates move one day on so that each counted day falls in its own year: from 2023-12-30
    // to 2024-01-01 with divisor 0, a is 2023-12-31 and b is 2024-01-02, giving 1/365 for 2023 and
    // then 1/366 for 2024.
    QDate a = start.addDays(1);
    const QDate b = end.addDays(1);
    double fraction = 0;
    while (a < b) {
        const int year = a.year();
        const QDate nextYear(year == -1 ? 1 : year + 1, 1, 1); // there is no year 0
        const QDate e = b < nextYear ? b : nextYear;
        const int yearLength = divisor != 0 ? divisor : (QDate::isLeapYear(year) ? 366 : 365);
        fraction += double(a.daysTo(e)) / yearLength;
        a = e;
    }
    return fraction;
}
