#pragma once
// What the keys of a dealer's amount field mean: letters that multiply (on the Latin and the
// Russian layout alike) and the decimal keys of both layouts. Text rules only; the editors apply
// them to their keys.

#include <QChar>
#include <QLocale>
#include <QString>

#include <optional>

// The longest text an amount field holds.
inline constexpr int kAmountMaxLength = 24;

// Zeros a suffix key stands for: H (Cyrillic Р) hundreds, K or T (Cyrillic Л, Е) thousands,
// M (Cyrillic Ь) millions, letters of either case; 0 for any other key.
int AmountSuffixZeros(QChar key);
// ".", ",", "/" and the Cyrillic "б" and "ю" (the same keys on the Russian layout).
bool IsDecimalKey(QChar key);

// The text after a suffix key. A whole number gets the zeros (before a trailing decimal point,
// or at the end; "" and K give "000"); a number with a fraction is multiplied exactly, since a
// dealer typing 1.5K means 1,500. Group separators are dropped. Empty when the result would be
// longer than `maxLength`: the key is refused whole rather than cut.
std::optional<QString> ApplyAmountSuffix(const QString& text, int zeros, int maxLength = kAmountMaxLength,
                                         const QLocale& locale = QLocale());
