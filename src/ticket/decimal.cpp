/*
 * Implements TDecimal over the decimal library's 128-bit type. Each operation copies the stored 16
 * bytes into a BID_UINT128, calls the matching bid128 function with round-half-even, and copies
 * the result back. Status flags are discarded everywhere except Quantize, so overflow and division
 * by zero show only as values that are not finite. Text goes both ways: Parse builds a plain ASCII
 * number for the library's reader, and Parts splits the library's coefficient-and-exponent output,
 * which ToString and the formatter build on.
 */
#include "ticket/decimal.h"

#include <bid_conf.h>
#include <bid_functions.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

// Between the value type and the library's own struct of the same bits.
struct TDecimalAccess {
    static BID_UINT128 Bid(const TDecimal& d)
    {
        BID_UINT128 x;
        // Copies bytes between two distinct types of the same size; the static_assert below fixes
        // that size at 16.
        std::memcpy(&x, d.fBits.w, sizeof x);
        return x;
    }
    static TDecimal Make(const BID_UINT128& x)
    {
        TDecimal d;
        std::memcpy(d.fBits.w, &x, sizeof x);
        return d;
    }
};

namespace {

static_assert(sizeof(BID_UINT128) == 16);

constexpr _IDEC_round kRound = BID_ROUNDING_TO_NEAREST; // ties to even

BID_UINT128 Bid(const TDecimal& d)
{
    return TDecimalAccess::Bid(d);
}

TDecimal Make(const BID_UINT128& x)
{
    return TDecimalAccess::Make(x);
}

// 1E-n: the quantum of a value with n decimals.
BID_UINT128 Quantum(int decimals)
{
    _IDEC_flags flags = 0;
    // scalbn turns 1 into 1E-n (n = 2 gives 1E-2), the exponent that bid128_quantize aims at.
    return bid128_scalbn(bid128_from_int32(1), -decimals, kRound, &flags);
}

// The text is checked already: a sign, digits with at most one ".", or what to_chars writes.
TDecimal FromAscii(std::string& text)
{
    _IDEC_flags flags = 0;
    return Make(bid128_from_string(text.data(), kRound, &flags));
}

} // namespace

TDecimal::TDecimal() : fBits{}
{
    // Replaces the zeroed bits with the library's own encoding of zero at exponent 0.
    const BID_UINT128 zero = bid128_from_int32(0);
    std::memcpy(fBits.w, &zero, sizeof zero);
}

TDecimal TDecimal::FromInt(int64_t value)
{
    return Make(bid128_from_int64(value));
}

TDecimal TDecimal::FromDouble(double value)
{
    if (!std::isfinite(value))
        return Make(bid128_nan(nullptr));
    char buffer[64];
    // to_chars without a format writes the shortest text that reads back the same, so
    // FromDouble(0.1) is exactly 0.1.
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(static_cast<const char*>(buffer), end);
    return FromAscii(text);
}

std::optional<TDecimal> TDecimal::Parse(QStringView text)
{
    text = text.trimmed();
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    qsizetype i = 0;
    // A sign is accepted only as the first character.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ascii.push_back(char(text[i++].unicode()));
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ascii.push_back(char(c));
            digits = true;
        } else if ((c == u'.' || c == u',') && !point) {
            ascii.push_back('.');
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // A sign or point alone, such as "-" or ".", has no digits and fails.
    if (!digits)
        return std::nullopt;
    const TDecimal result = FromAscii(ascii);
    // A number too large for decimal128 comes back infinite and is rejected.
    if (!result.IsFinite())
        return std::nullopt;
    return result;
}

TDecimal::TParts TDecimal::Parts() const
{
    TParts parts;
    if (!IsFinite())
        return parts;
    // The library writes "[+-]<coefficient>E[+-]<exponent>".
    char buffer[64];
    _IDEC_flags flags = 0;
    bid128_to_string(buffer, Bid(*this), &flags);
    const char* const bufferEnd = buffer + std::strlen(buffer);
    const char* p = buffer;
    parts.Negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* e = std::strchr(p, 'E');
    const char* digitsEnd = e ? e : bufferEnd;
    // Leading zeros are dropped but the last digit is kept, so zero gives "0". For example,
    // "+150E-2" gives Digits "150" and Exponent -2.
    while (p + 1 < digitsEnd && *p == '0')
        ++p;
    parts.Digits = QString::fromLatin1(p, digitsEnd - p);
    if (e)
        std::from_chars(e[1] == '+' ? e + 2 : e + 1, bufferEnd, parts.Exponent);
    return parts;
}

QString TDecimal::ToString() const
{
    if (!IsFinite())
        return QString();
    const TParts parts = Parts();
    QString result;
    // Negative zero prints without a sign.
    if (parts.Negative && !IsZero())
        result += u'-';
    if (parts.Exponent >= 0) {
        // Zero with a positive exponent, such as 0E+3, prints "0" rather than "0000".
        if (IsZero())
            return QStringLiteral("0");
        return result + parts.Digits + QString(parts.Exponent, u'0');
    }
    const qsizetype decimals = -qsizetype(parts.Exponent);
    // 150E-2 splits into "1.50"; 5E-3 has too few digits and goes below to "0.005".
    if (parts.Digits.size() > decimals)
        return result + QStringView(parts.Digits).left(parts.Digits.size() - decimals) + u'.' +
               QStringView(parts.Digits).right(decimals);
    return result + u"0." + QString(decimals - parts.Digits.size(), u'0') + parts.Digits;
}

double TDecimal::ToDouble() const
{
    _IDEC_flags flags = 0;
    return bid128_to_binary64(Bid(*this), kRound, &flags);
}

bool TDecimal::IsFinite() const
{
    return bid128_isFinite(Bid(*this));
}

bool TDecimal::IsZero() const
{
    return bid128_isZero(Bid(*this));
}

bool TDecimal::IsNegative() const
{
    return IsFinite() && !IsZero() && bid128_isSigned(Bid(*this));
}

TDecimal TDecimal::Quantize(int decimals) const
{
    _IDEC_flags flags = 0;
    const BID_UINT128 x = bid128_quantize(Bid(*this), Quantum(decimals), kRound, &flags);
    // The invalid flag marks a result that cannot be formed, and then the value stays unchanged.
    if (flags & BID_INVALID_EXCEPTION)
        return *this;
    return Make(x);
}

TDecimal TDecimal::Abs() const
{
    return Make(bid128_abs(Bid(*this)));
}

TDecimal TDecimal::operator-() const
{
    return Make(bid128_negate(Bid(*this)));
}

TDecimal TDecimal::operator+(const TDecimal& other) const
{
    _IDEC_flags flags = 0;
    return Make(bid128_add(Bid(*this), Bid(other), kRound, &flags));
}

TDecimal TDecimal::operator-(const TDecimal& other) const
{
    _IDEC_flags flags = 0;
    return Make(bid128_sub(Bid(*this), Bid(other), kRound, &flags));
}

TDecimal TDecimal::operator*(const TDecimal& other) const
{
    _IDEC_flags flags = 0;
    return Make(bid128_mul(Bid(*this), Bid(other), kRound, &flags));
}

TDecimal TDecimal::operator/(const TDecimal& other) const
{
    _IDEC_flags flags = 0;
    return Make(bid128_div(Bid(*this), Bid(other), kRound, &flags));
}

bool TDecimal::operator==(const TDecimal& other) const
{
    _IDEC_flags flags = 0;
    return bid128_quiet_equal(Bid(*this), Bid(other), &flags);
}

std::partial_ordering TDecimal::operator<=>(const TDecimal& other) const
{
    _IDEC_flags flags = 0;
    // Unordered is tested first, so a NaN never reports less, equal or greater.
    if (bid128_quiet_unordered(Bid(*this), Bid(other), &flags))
        return std::partial_ordering::unordered;
    if (bid128_quiet_less(Bid(*this), Bid(other), &flags))
        return std::partial_ordering::less;
    if (bid128_quiet_equal(Bid(*this), Bid(other), &flags))
        return std::partial_ordering::equivalent;
    return std::partial_ordering::greater;
}
