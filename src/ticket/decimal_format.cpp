/*
 * Formats TDecimal values for display through a small pattern of prefix, integer placeholders with
 * optional grouping, decimal placeholders and suffix. TNumberPattern::Parse reads such a pattern,
 * for example "$#,##0.00". FormatDecimal splits the value's coefficient into whole and fraction
 * digits, rounding only beyond MaxDecimals. It then pads or trims both parts and applies the
 * locale's negative sign, group separator and decimal point.
 */
#include "ticket/decimal_format.h"

#include <QStringBuilder>

#include <algorithm>

TNumberPattern TNumberPattern::Parse(QStringView pattern)
{
    TNumberPattern result;
    // MinIntDigits is counted from '0' placeholders: "#,##0.00" gives 1, with grouping and 2 as
    // both MinDecimals and MaxDecimals.
    result.MinIntDigits = 0;
    auto isPlaceholder = [](QChar c) { return c == u'0' || c == u'#' || c == u',' || c == u'.'; };
    qsizetype i = 0;
    while (i < pattern.size() && !isPlaceholder(pattern[i]))
        result.Prefix += pattern[i++];
    for (; i < pattern.size() && (pattern[i] == u'0' || pattern[i] == u'#' || pattern[i] == u','); ++i) {
        // A comma anywhere among the integer placeholders turns grouping on; groups are always
        // three digits.
        if (pattern[i] == u',')
            result.Grouping = true;
        else if (pattern[i] == u'0')
            ++result.MinIntDigits;
    }
    if (i < pattern.size() && pattern[i] == u'.') {
        for (++i; i < pattern.size() && (pattern[i] == u'0' || pattern[i] == u'#'); ++i) {
            if (pattern[i] == u'0')
                ++result.MinDecimals;
            ++result.MaxDecimals;
        }
    }
    result.Suffix = pattern.mid(i).toString();
    return result;
}

TNumberPattern TNumberPattern::Decimals(int n)
{
    TNumberPattern result;
    result.Grouping = true;
    result.MaxDecimals = std::max(n, 0);
    // Only n = 2 forces decimals. Other counts show up to n with trailing zeros dropped, so
    // Decimals(4) prints 1.5 as "1.5".
    result.MinDecimals = n == 2 ? 2 : 0;
    return result;
}

QString FormatDecimal(const TDecimal& value, const TNumberPattern& pattern, const QLocale& locale)
{
    if (!value.IsFinite())
        return QString();
    TDecimal::TParts parts = value.Parts();
    // Rounds only when the value has more decimals than allowed. 1.005 at 2 decimals is a tie and
    // rounds to even, giving 1.00.
    if (parts.Exponent < -pattern.MaxDecimals)
        parts = value.Quantize(pattern.MaxDecimals).Parts();

    QString whole;
    QString fraction;
    if (parts.Exponent >= 0) {
        whole = parts.Digits + QString(parts.Exponent, u'0');
    } else {
        const qsizetype decimals = -qsizetype(parts.Exponent);
        const qsizetype wholeDigits = parts.Digits.size() - decimals;
        if (wholeDigits > 0) {
            whole = parts.Digits.left(wholeDigits);
            fraction = parts.Digits.mid(wholeDigits);
        } else {
            // 5E-3 has no whole digits, and its fraction is padded to "005".
            fraction = QString(-wholeDigits, u'0') + parts.Digits;
        }
    }
    // Zero is judged after rounding, so -0.001 at 2 decimals prints without a sign.
    const bool zero = !std::any_of(parts.Digits.cbegin(), parts.Digits.cend(), [](QChar c) { return c != u'0'; });

    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == u'0')
        ++lead;
    whole.remove(0, lead);
    if (whole.size() < pattern.MinIntDigits)
        whole.prepend(QString(pattern.MinIntDigits - whole.size(), u'0'));

    qsizetype shown = fraction.size();
    while (shown > pattern.MinDecimals && fraction[shown - 1] == u'0')
        --shown;
    fraction.truncate(shown);
    if (fraction.size() < pattern.MinDecimals)
        fraction.append(QString(pattern.MinDecimals - fraction.size(), u'0'));

    if (pattern.Grouping && whole.size() > 3) {
        const QString separator = locale.groupSeparator();
        QString grouped;
        grouped.reserve(whole.size() + whole.size() / 3 * separator.size());
        // The first group takes the remainder, so "1234567" becomes "1", "234", "567", which
        // prints as "1,234,567" with a comma separator.
        const qsizetype first = whole.size() % 3 ? whole.size() % 3 : 3;
        grouped += QStringView(whole).left(first);
        for (qsizetype i = first; i < whole.size(); i += 3)
            grouped += separator % QStringView(whole).mid(i, 3);
        whole = grouped;
    }

    QString result;
    if (parts.Negative && !zero)
        result += locale.negativeSign();
    result += pattern.Prefix % whole;
    if (!fraction.isEmpty())
        result += locale.decimalPoint() % fraction;
    result += pattern.Suffix;
    return result;
}
