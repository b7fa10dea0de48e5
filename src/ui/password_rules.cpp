/*
 * Checks a proposed new password against the rules in a fixed order and returns the first one
 * broken. It also maps each rule to its warning text from the message table, and tests whether
 * text survives a round trip through the single-byte code page. CheckNewPassword works on code
 * points from toUcs4, so every count and comparison below is per code point.
 */
#include "ui/password_rules.h"

#include "i18n/localize.h"
#include "protocol/ansi.h"

#include <QList>

namespace {

constexpr int kMinLength = 8;
constexpr int kMaxRepeats = 2;

bool Forbidden(char32_t c)
{
    // Everything below 33 (control codes and the plain space) plus three ASCII signs; the category
    // switch then catches any other Unicode space, line or paragraph separator.
    if (c < 33 || c == U'#' || c == U';' || c == U'=')
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool Punctuation(char32_t c)
{
    // One extra code point counts as punctuation besides Qt's own punctuation categories.
    return c == 0x00AD || QChar::isPunct(c);
}

} // namespace

TPasswordRule CheckNewPassword(const QString& Current, const QString& New, const QString& Repeated)
{
    // Compared before anything else, so reusing the current password reports prRepeat even when it
    // would also break other rules.
    if (New == Current)
        return prRepeat;
    const QList<uint> chars = New.toUcs4();
    for (uint c : chars) {
        if (Forbidden(c))
            return prBadChars;
    }
    bool upper = false, lower = false, digit = false, punct = false;
    for (uint c : chars) {
        upper = upper || QChar::category(char32_t(c)) == QChar::Letter_Uppercase;
        lower = lower || QChar::category(char32_t(c)) == QChar::Letter_Lowercase;
        digit = digit || QChar::category(char32_t(c)) == QChar::Number_DecimalDigit;
        punct = punct || Punctuation(c);
    }
    // At least three of the four classes are needed. For example, "abcdefg1" has only lower case
    // and a digit, 2 < 3, so it gets prComplexity before its length is ever checked.
    if (int(upper) + int(lower) + int(digit) + int(punct) < 3)
        return prComplexity;
    if (chars.size() < kMinLength)
        return prTooShort;
    // run counts equal neighbours ending at i; for "aab" it goes 1, 2, 1, and a third equal code
    // point in a row makes it 3 > kMaxRepeats.
    int run = 1;
    for (qsizetype i = 1; i < chars.size(); ++i) {
        run = chars[i] == chars[i - 1] ? run + 1 : 1;
        if (run > kMaxRepeats)
            return prRepChar;
    }
    // Compared last, so a mismatched repetition is only reported once the new password itself
    // passes every other rule.
    if (Repeated != New)
        return prMismatch;
    return prOk;
}

QString PasswordRuleMessage(TPasswordRule Rule)
{
    switch (Rule) {
    case prOk: return {};
    case prRepeat: return GetConst(QStringLiteral("PwdRepeat"));
    case prBadChars: return GetConst(QStringLiteral("PwdBadChars"));
    case prComplexity: return GetConst(QStringLiteral("PwdComplexity"));
    case prTooShort: return GetConst(QStringLiteral("PwdTooShort"));
    // The only message with a placeholder, filled with kMaxRepeats so the text follows the
    // constant.
    case prRepChar: return FormatPlaces(GetConst(QStringLiteral("PwdRepChar")), {QString::number(kMaxRepeats)});
    case prMismatch: return GetConst(QStringLiteral("PwdMismatch"));
    }
    return {};
}

bool FitsCodePage(const QString& Text)
{
    // True only when converting to the code page and back gives exactly the same text.
    return ansi::ToUnicode(ansi::FromUnicode(Text)) == Text;
}
