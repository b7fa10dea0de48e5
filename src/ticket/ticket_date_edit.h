#pragma once
// The date editor of the ticket frames: a centred line edit in the user's short date format
// (four-digit years) with a calendar pop-up that also offers "Today" and "Clear". Empty is a
// real state: the ticket stores an empty date as "not set".

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QString>

class QCalendarWidget;
class QFrame;

class TcxDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TcxDateEdit(QWidget* parent = nullptr);

    // The text as a date of the years 1 to 9999 in the user's format (or year-month-day);
    // false, with a null date, for an empty or unreadable text.
    bool GetDateValue(QDate& Value) const;
    QDate Date() const;
    // "2024-03-15"; empty without a date. A received value the editor could not show is given
    // back as it came until the field is written again.
    QString GetTextValue() const;
    // A stored date ("2024-03-15" or "15.03.2024"); anything else empties the editor.
    void SetTextValue(const QString& Value);
    // A null date empties the editor.
    void SetDate(const QDate& Value);

    // The format the editor shows and reads: the locale's short format with a four-digit year.
    static QString DisplayFormat();

    void ShowPopup();

Q_SIGNALS:
    // The date changed (to or from empty included), typed or written by a program.
    void ValueChanged();
    // The dealer changed the text or picked a date.
    void EditingStarted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QDate ParseText(const QString& text) const;
    void PickDate(const QDate& date);

    // The date of the last change reported, and the last date the text showed (what an
    // unreadable text goes back to).
    QDate fLastDate;
    QDate fLastShownDate;
    QString fUnshownValue;
    QPointer<QFrame> fPopup;
    QCalendarWidget* fCalendar = nullptr;
};
