#pragma once
// An exact decimal number: IEEE decimal128 (34 significant digits) through Intel's decimal
// library, rounding half to even. Money amounts, prices and differences are computed with it;
// interest and return factors stay in double.
//
// A value keeps its quantum (1.50 and 1.5 are equal but print differently), as the stored
// ticket form does. Division by zero and overflow give a value that is not finite; it prints
// as an empty text, the stored form of "not set".

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

class TDecimal {
public:
    // Zero.
    TDecimal();

    static TDecimal FromInt(int64_t value);
    // The shortest decimal text that reads back as the same double; not finite for NaN and
    // infinities.
    static TDecimal FromDouble(double value);
    // The stored form: optional sign, digits with at most one decimal point ("." or ","),
    // surrounding spaces ignored; no grouping, no exponent. Empty when the text is not a
    // number or is too large for decimal128. More than 34 significant digits round.
    static std::optional<TDecimal> Parse(QStringView text);

    // The stored form: "-" for negatives, digits, "." and the fraction digits of the quantum.
    // Zero prints without a sign; a value that is not finite prints as an empty text.
    QString ToString() const;
    double ToDouble() const;

    bool IsFinite() const;
    bool IsZero() const;
    bool IsNegative() const;

    // Rounded half to even to `decimals` places and given exactly that many (1.5 -> 1.50).
    // Where that would need more than 34 digits the value comes back unchanged.
    TDecimal Quantize(int decimals) const;
    TDecimal Abs() const;

    TDecimal operator-() const;
    TDecimal operator+(const TDecimal& other) const;
    TDecimal operator-(const TDecimal& other) const;
    TDecimal operator*(const TDecimal& other) const;
    // Correctly rounded to 34 digits; by zero not finite.
    TDecimal operator/(const TDecimal& other) const;
    TDecimal& operator+=(const TDecimal& other) { return *this = *this + other; }
    TDecimal& operator-=(const TDecimal& other) { return *this = *this - other; }
    TDecimal& operator*=(const TDecimal& other) { return *this = *this * other; }
    TDecimal& operator/=(const TDecimal& other) { return *this = *this / other; }

    // Numeric comparison: 1.5 == 1.50. A value that is not finite is unordered.
    bool operator==(const TDecimal& other) const;
    std::partial_ordering operator<=>(const TDecimal& other) const;

    // The parts of a finite value: sign, coefficient digits without leading zeros ("0" for
    // zero) and the power of ten they are scaled by (1.50 is "150", -2).
    struct TParts {
        bool Negative = false;
        QString Digits;
        int Exponent = 0;
    };
    TParts Parts() const;

private:
    friend struct TDecimalAccess;

    // The library's decimal128 in its binary encoding.
    struct alignas(16) TBits {
        uint64_t w[2];
    };
    TBits fBits;
};
