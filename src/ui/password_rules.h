#pragma once
// The rules a new password must pass before it is sent, in the order they are checked; the first
// broken one is reported. Characters are counted as the dealer sees them (code points), so a
// character outside the basic plane is one character, not two.

#include <QString>

enum TPasswordRule {
    prOk,
    prRepeat,     // the new password equals the current one
    prBadChars,   // below code 33, "#", ";", "=" or a Unicode separator
    prComplexity, // fewer than three of: upper case, lower case, digit, punctuation
    prTooShort,   // fewer than 8 characters
    prRepChar,    // three or more equal characters in a row
    prMismatch,   // the repetition differs
};

TPasswordRule CheckNewPassword(const QString& Current, const QString& New, const QString& Repeated);
// The warning for a broken rule (from the message table), empty for prOk.
QString PasswordRuleMessage(TPasswordRule Rule);

// Whether the text can travel in the wire's single-byte code page without loss.
bool FitsCodePage(const QString& Text);
