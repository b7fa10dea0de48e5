/*
 * Maps amount-field keys to multipliers and decimal points, and rewrites the field text when a
 * multiplier key is pressed. ApplyAmountSuffix multiplies exactly through TDecimal when the text
 * has digits after the locale's decimal point. Otherwise it splices zeros into the text.
 */
#include "ticket/amount_keys.h"

#include "ticket/decimal.h"
#include "ticket/ticket_values.h"

int AmountSuffixZeros(QChar key)
{
    // toUpper makes lower-case letters count too.
    switch (key.toUpper().unicode()) {
    case u'H':
    case u'\u0420': // Р
        return 2;
    case u'K':
    case u'T':
    case u'\u0415': // Е
    case u'\u041B': // Л
        return 3;
    case u'M':
    case u'\u042C': // Ь
        return 6;
    default:
        return 0;
    }
}

bool IsDecimalKey(QChar key)
{
    switch (key.unicode()) {
    case u'.':
    case u',':
    case u'/':
    case u'\u0431': // б
    case u'\u044E': // ю
        return true;
    default:
        return false;
    }
}

std::optional<QString> ApplyAmountSuffix(const QString& text, int zeros, int maxLength, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    QString plain = StripThousandSeparators(text);
    const qsizetype at = plain.indexOf(point);
    QString result;
    std::optional<TDecimal> value;
    // Only a point followed by something counts as a fraction. "12." stays whole, so with K it
    // becomes "12000.".
    if (at >= 0 && at + point.size() < plain.size())
        value = TDecimal::Parse(QString(plain).replace(point, QStringLiteral(".")));
    if (value) {
        TDecimal factor = TDecimal::FromInt(1);
        for (int i = 0; i < zeros; ++i)
            factor *= TDecimal::FromInt(10);
        result = (*value * factor).ToString();
        // "1.5" with K gives 15E-1 × 1000 = "1500.0". The trailing zero and point are dropped,
        // giving "1500".
        if (result.contains(u'.')) {
            while (result.endsWith(u'0'))
                result.chop(1);
            if (result.endsWith(u'.'))
                result.chop(1);
            result.replace(u'.', point);
        }
    } else {
        const QString added(zeros, u'0');
        result = at < 0 ? plain + added : plain.insert(at, added);
    }
    // Zero zeros on empty text give "", which is refused like an over-long result.
    if (result.isEmpty() || result.size() > maxLength)
        return std::nullopt;
    return result;
}
