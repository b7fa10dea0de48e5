#pragma once
// Display texts of exact decimal numbers by a format pattern, with the grouping, decimal and
// minus characters of a locale. Rounding half to even at the last shown place.

#include "ticket/decimal.h"

#include <QLocale>
#include <QString>
#include <QStringView>

// A pattern of the form [literal prefix][,]0[.0…#…][literal suffix]: "," asks for grouping in
// threes, each "0" before the point is a digit always shown, after it each "0" a decimal always
// shown and each "#" one shown only when not a trailing zero. ",0.00##%" gives 1,234.50%.
struct TNumberPattern {
    QString Prefix;
    QString Suffix;
    bool Grouping = false;
    int MinIntDigits = 1;
    int MinDecimals = 0;
    int MaxDecimals = 0;

    static TNumberPattern Parse(QStringView pattern);
    // "," + "0." + n "#" (grouping, at most n decimals); for n = 2 exactly two decimals.
    static TNumberPattern Decimals(int n);
};

QString FormatDecimal(const TDecimal& value, const TNumberPattern& pattern, const QLocale& locale = QLocale());
