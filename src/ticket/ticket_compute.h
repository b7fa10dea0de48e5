#pragma once
// The computed fields of the ticket editors as plain functions of their inputs: amounts, prices
// and differences exact (half to even), interest and return factors in double precision.

#include "ticket/decimal.h"

#include <QDate>
#include <QString>

#include <optional>

// round2(value × price).
TDecimal AmountOf(const TDecimal& value, const TDecimal& price);
// round6(amount / value); empty when the value is not above zero.
std::optional<TDecimal> PriceOf(const TDecimal& amount, const TDecimal& value);

// A double factor as a decimal, through its text of at most 15 significant digits, as the
// general floating-point form writes it (exponents included).
std::optional<TDecimal> DecimalFromFactor(double factor);

// rate / 100 × YearFraction(start, end, divisor) for a base text ("ACTUAL", "360" ...); empty
// when the base does not parse, a date is missing or the end is before the start.
std::optional<TDecimal> InterestFactor(double ratePercent, const QString& base, const QDate& start, const QDate& end);

// round2(amount × factor): a loan's interest.
TDecimal InterestOf(const TDecimal& amount, const TDecimal& factor);
// round2(amount + amount × factor): a repo's return amount.
TDecimal ReturnAmountOf(const TDecimal& amount, const TDecimal& factor);

// The date `days` whole days after `date`; empty when the result is outside the years the
// editors show (1 to 9999).
std::optional<QDate> DateAfter(const QDate& date, double days);
