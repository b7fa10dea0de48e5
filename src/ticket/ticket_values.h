#pragma once
// Ticket values between their stored form (numbers with "." and no grouping, dates
// year-month-day, two legs joined by "/", flags "Y"/"N") and what editors and displays show.
// Display texts follow the default QLocale.

#include <QDate>
#include <QString>
#include <QStringView>

// A date from "2024-03-15" (tried first) or "15.03.2024": a four-digit year, one or two digits
// for month and day, surrounding spaces ignored. Null when the text is empty or no form fits.
QDate ParseTicketDate(QStringView text);
// "2024-03-15"; empty for a null or invalid date.
QString TicketDateToText(const QDate& date);

// Locale characters in numbers the user typed.
// Leading and trailing characters up to the blank removed, control characters included.
QString TrimBlanks(const QString& text);
// The locale group separator and every plain, no-break and narrow no-break space removed.
QString StripThousandSeparators(const QString& text);
QString LocalizeDecimalPoint(const QString& text);
// A number as typed in the locale, in stored form: grouping removed, decimal point ".".
QString CanonicalNumber(const QString& text);

// A stored number ("." or "," as decimal point) shown with grouping and n decimals: exactly two
// for n = 2, else at most n without trailing zeros (n = 0 whole units). Rounds half to even.
// Empty when the text is not a number.
QString FormatTicketNumber(QStringView text, int decimals);
// The same by a format pattern such as ",0.00##%" (see TNumberPattern).
QString FormatTicketNumberPattern(QStringView text, QStringView pattern);

// False for an empty text and for "N", "0" and "FALSE" (spaces and letter case ignored).
bool IsYesValue(QStringView text);

// "a/b" of the trimmed parts; empty when both are empty.
QString JoinPair(QStringView first, QStringView second);
struct TPair {
    QString First;
    QString Second;
};
// Both trimmed parts when the text has exactly two parts around "/"; else both empty.
TPair SplitPair(QStringView text);

// A day-count base: "ACTUAL" (letter case ignored) gives 0, a whole number of days gives itself.
// A negative year length is refused: it would turn interest round.
bool TryParseBase(QStringView text, int& divisor);
// The fraction of a year from `start` to `end`: each day after the start up to and including the
// end counts 1/divisor, or with divisor 0 1/366 in a leap year and 1/365 otherwise. 0 when the
// end is not after the start or a date is invalid.
double YearFraction(const QDate& start, const QDate& end, int divisor);
