#pragma once
// The amount editor of the ticket frames: right-aligned, at most 24 characters, grouped digits,
// a fixed number of decimal places or a display pattern, and the dealer's keys (suffix letters,
// the decimal keys of both layouts, the minus only where a field may be negative). Converts
// between its text and the stored number form.

#include "ticket/decimal.h"

#include <QLineEdit>
#include <QString>

class TcxCurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    // `SignAllowed` keeps the minus key (the swap difference); every other field drops it.
    TcxCurrencyEdit(int DecimalPlaces, const QString& DisplayPattern, bool SignAllowed, QWidget* parent = nullptr);

    int DecimalPlaces() const { return fDecimalPlaces; }
    const QString& DisplayPattern() const { return fDisplayPattern; }

    // The text is non-empty and, without group separators, a number in the user's locale.
    bool GetBcdValue(TDecimal& Value) const;
    bool GetDoubleValue(double& Value) const;
    // The stored form of the text. A received value the editor could not show is given back
    // as it came until the field is written again, so loading and saving never changes it.
    QString GetTextValue() const;
    // Shows a stored number by the display pattern, else with the decimal places; a value that
    // is not a number empties the editor.
    void SetTextValue(const QString& Value);
    // Shows a computed amount (grouping, exactly two decimals).
    void SetAmount(const TDecimal& Value);
    // The typed text reformatted by the pattern or the decimal places (grouping added); text
    // that is not a number empties the field. Runs when the dealer leaves the field.
    void PrepareEditValue();

Q_SIGNALS:
    // The value changed, typed or written by a program; a reformat that keeps the value is none.
    void ValueChanged();
    // The dealer changed the text (never on programmatic writes).
    void EditingStarted();
    // The dealer left the field, after its text was reformatted.
    void Exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString Format(const TDecimal& value) const;
    void WriteText(const QString& text);

    int fDecimalPlaces;
    QString fDisplayPattern;
    bool fSignAllowed;
    bool fQuiet = false;
    QString fUnshownValue;
};
