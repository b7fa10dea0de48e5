/*
 * Computes the derived fields of the ticket editors. Amounts, prices, interest and return amounts
 * are TDecimal products or quotients rounded with Quantize. An interest factor is formed in double
 * precision from TryParseBase and YearFraction, then turned into a decimal by DecimalFromFactor.
 * DateAfter moves a date by whole days and keeps the result within the editors' years.
 */
#include "ticket/ticket_compute.h"

#include "ticket/ticket_values.h"

#include <cmath>

TDecimal AmountOf(const TDecimal& value, const TDecimal& price)
{
    return (value * price).Quantize(2);
}

std::optional<TDecimal> PriceOf(const TDecimal& amount, const TDecimal& value)
{
    // Zero and negative values give no price, so the division below never has a zero divisor.
    if (!(value > TDecimal()))
        return std::nullopt;
    const TDecimal price = (amount / value).Quantize(6);
    if (!price.IsFinite())
        return std::nullopt;
    return price;
}

std::optional<TDecimal> DecimalFromFactor(double factor)
{
    if (!std::isfinite(factor))
        return std::nullopt;
    // Scientific form with 15 significant digits, then the power of ten applied exactly.
    const QString text = QString::number(factor, 'e', 14);
    const qsizetype e = text.indexOf(u'e');
    std::optional<TDecimal> mantissa = TDecimal::Parse(QStringView(text).left(e));
    bool ok = false;
    const int exponent = QStringView(text).mid(e + 1).toInt(&ok);
    if (!mantissa || !ok)
        return std::nullopt;
    const TDecimal ten = TDecimal::FromInt(10);
    TDecimal value = *mantissa;
    for (int i = 0; i < std::abs(exponent); ++i)
        value = exponent > 0 ? value * ten : value / ten;
    return value;
}

std::optional<TDecimal> InterestFactor(double ratePercent, const QString& base, const QDate& start, const QDate& end)
{
    int divisor = 0;
    if (!TryParseBase(base, divisor) || !start.isValid() || !end.isValid() || end < start)
        return std::nullopt;
    return DecimalFromFactor(ratePercent / 100 * YearFraction(start, end, divisor));
}

TDecimal InterestOf(const TDecimal& amount, const TDecimal& factor)
{
    return (amount * factor).Quantize(2);
}

TDecimal ReturnAmountOf(const TDecimal& amount, const TDecimal& factor)
{
    return (amount + amount * factor).Quantize(2);
}

std::optional<QDate> DateAfter(const QDate& date, double days)
{
    // A term with a fraction of a day moves the date by its whole days, as adding it to a date
    // and keeping the day would.
    if (!date.isValid() || !std::isfinite(days) || std::abs(days) > 4000000)
        return std::nullopt;
    // trunc moves toward zero, so 2.9 days adds 2 and -1.5 days subtracts 1.
    const QDate result = date.addDays(qint64(std::trunc(days)));
    if (!result.isValid() || result.year() < 1 || result.year() > 9999)
        return std::nullopt;
    return result;
}
