#include "ticket/ticket_amount_edit.h"

#include "ticket/amount_keys.h"
#include "ticket/decimal_format.h"
#include "ticket/ticket_values.h"

#include <QKeyEvent>
#include <QLocale>
#include <QValidator>

namespace {

// Refuses a whole change rather than letting the line edit cut it: digits, group separators
// (the locale's and any space), one decimal point where the field has decimals, a leading minus
// where the field may be negative, 24 characters at most. Pasted letters, tabs and line breaks
// are refused with the rest of the paste.
class TAmountValidator final : public QValidator {
public:
    TAmountValidator(int decimals, bool signAllowed, QLineEdit* edit)
        : QValidator(edit), fDecimals(decimals), fSignAllowed(signAllowed)
    {
        // The line edit changes its text before it asks; what it showed before is kept here.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { fShown = text; });
    }

    State validate(QString& input, int&) const override
    {
        // A longer text than the field takes is refused, unless it only shortens a text that was
        // already longer (a grouped large number, a received value): it can still be corrected.
        if (input.size() > kAmountMaxLength && input.size() > fShown.size())
            return Invalid;
        const QLocale locale;
        const QString point = locale.decimalPoint();
        const QString group = locale.groupSeparator();
        bool pointSeen = false;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isDigit() && c.unicode() < 128)
                continue;
            if (c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || QStringView(&c, 1) == group)
                continue;
            if (QStringView(&c, 1) == point && fDecimals > 0 && !pointSeen) {
                pointSeen = true;
                continue;
            }
            if ((c == u'-' || QStringView(&c, 1) == locale.negativeSign()) && fSignAllowed && i == 0)
                continue;
            return Invalid;
        }
        return Acceptable;
    }

private:
    QString fShown;
    int fDecimals;
    bool fSignAllowed;
};

} // namespace

TcxCurrencyEdit::TcxCurrencyEdit(int DecimalPlaces, const QString& DisplayPattern, bool SignAllowed, QWidget* parent)
    : QLineEdit(parent), fDecimalPlaces(DecimalPlaces), fDisplayPattern(DisplayPattern), fSignAllowed(SignAllowed)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new TAmountValidator(DecimalPlaces, SignAllowed, this));
    connect(this, &QLineEdit::textChanged, this, [this] {
        fUnshownValue.clear();
        if (!fQuiet)
            Q_EMIT ValueChanged();
    });
    connect(this, &QLineEdit::textEdited, this, &TcxCurrencyEdit::EditingStarted);
    connect(this, &QLineEdit::returnPressed, this, &TcxCurrencyEdit::PrepareEditValue);
}

bool TcxCurrencyEdit::GetBcdValue(TDecimal& Value) const
{
    const QString canonical = CanonicalNumber(TrimBlanks(text()));
    if (canonical.isEmpty())
        return false;
    const std::optional<TDecimal> parsed = TDecimal::Parse(canonical);
    if (!parsed)
        return false;
    Value = *parsed;
    return true;
}

bool TcxCurrencyEdit::GetDoubleValue(double& Value) const
{
    TDecimal value;
    if (!GetBcdValue(value))
        return false;
    Value = value.ToDouble();
    return true;
}

QString TcxCurrencyEdit::GetTextValue() const
{
    if (text().isEmpty() && !fUnshownValue.isEmpty())
        return fUnshownValue;
    return CanonicalNumber(TrimBlanks(text()));
}

QString TcxCurrencyEdit::Format(const TDecimal& value) const
{
    const TNumberPattern pattern =
        fDisplayPattern.isEmpty() ? TNumberPattern::Decimals(fDecimalPlaces) : TNumberPattern::Parse(fDisplayPattern);
    return FormatDecimal(value, pattern);
}

void TcxCurrencyEdit::WriteText(const QString& text)
{
    // A written value is no input to judge: with the validator on, a grouped number longer than
    // a typed one may be would leave the line edit believing its text invalid, and it would then
    // stop undoing refused keys.
    const QValidator* keys = validator();
    setValidator(nullptr);
    setText(text);
    setValidator(keys);
}

void TcxCurrencyEdit::SetTextValue(const QString& Value)
{
    const std::optional<TDecimal> value = TDecimal::Parse(Value);
    WriteText(value ? Format(*value) : QString());
    if (!value)
        fUnshownValue = TrimBlanks(Value);
}

void TcxCurrencyEdit::SetAmount(const TDecimal& Value)
{
    WriteText(FormatDecimal(Value, TNumberPattern::Decimals(2)));
}

void TcxCurrencyEdit::PrepareEditValue()
{
    if (text().isEmpty())
        return;
    TDecimal before;
    if (!GetBcdValue(before)) {
        WriteText(QString());
        return;
    }
    const QString formatted = Format(before);
    if (formatted == text())
        return;
    TDecimal after;
    const std::optional<TDecimal> parsed = TDecimal::Parse(CanonicalNumber(formatted));
    after = parsed ? *parsed : TDecimal();
    // Grouping added to the same number is no change of the value.
    fQuiet = parsed && after == before;
    WriteText(formatted);
    fQuiet = false;
}

void TcxCurrencyEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool plainKey = typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plainKey && !isReadOnly()) {
        const QChar key = typed.at(0);
        if (key == u'-' && !fSignAllowed) {
            event->accept();
            return;
        }
        if (const int zeros = AmountSuffixZeros(key)) {
            event->accept();
            if (const std::optional<QString> result = ApplyAmountSuffix(text(), zeros)) {
                // Through insert, as typing: the validator sees it and the edit is the dealer's.
                selectAll();
                insert(*result);
                end(false);
            }
            return;
        }
        if (IsDecimalKey(key)) {
            event->accept();
            if (fDecimalPlaces > 0)
                insert(QLocale().decimalPoint());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TcxCurrencyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        PrepareEditValue();
        Q_EMIT Exited();
    }
}
