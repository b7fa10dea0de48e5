/*
 * Provides a date line edit that shows and reads the locale's short format widened to four-digit
 * years, with a calendar pop-up built on first use. Typed text passes a character validator. Each
 * text change is parsed by ParseText, the locale format first and ParseTicketDate second.
 * ValueChanged is raised only when the parsed date differs from the last one reported. Picks from
 * the pop-up go through PickDate, which edits the text the way typing would. Leaving the field
 * with unreadable text restores the last date it showed.
 */
#include "ticket/ticket_date_edit.h"

#include "i18n/translate.h"
#include "ticket/ticket_values.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>

namespace {

bool InEditorYears(const QDate& date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

// Digits and the separators of the date format; letters, tabs and line breaks are refused.
class TDateValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        // Texts longer than 24 characters are refused outright, whatever they hold.
        if (input.size() > 24)
            return Invalid;
        const QString format = TcxDateEdit::DisplayFormat();
        for (QChar c : input) {
            if (c.isDigit() && c.unicode() < 128)
                continue;
            if (c == u'-' || c == u'.' || c == u'/' || c == u' ')
                continue;
            // Lets through the non-alphanumeric separators the locale's own format uses, besides
            // the fixed set above.
            if (!c.isLetterOrNumber() && format.contains(c))
                continue;
            return Invalid;
        }
        return Acceptable;
    }
};

} // namespace

TcxDateEdit::TcxDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
    setValidator(new TDateValidator(this));
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("CalendarAction"));
    connect(drop, &QAction::triggered, this, &TcxDateEdit::ShowPopup);
    connect(this, &QLineEdit::textChanged, this, [this] {
        fUnshownValue.clear();
        const QDate date = Date();
        // A partly typed, unreadable text leaves fLastShownDate alone, so focusOutEvent can still
        // go back to the last good date; an empty text records a null date.
        if (date.isValid() || text().trimmed().isEmpty())
            fLastShownDate = date;
        // Keystrokes that leave the parsed date unchanged raise no ValueChanged, for example each
        // further digit of a text that is still unreadable.
        if (date != fLastDate) {
            fLastDate = date;
            Q_EMIT ValueChanged();
        }
    });
    connect(this, &QLineEdit::textEdited, this, &TcxDateEdit::EditingStarted);
}

QString TcxDateEdit::DisplayFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year format such as "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QDate TcxDateEdit::ParseText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDate();
    QDate date = QLocale().toDate(trimmed, DisplayFormat());
    // A text the locale format cannot read, or that falls outside years 1 to 9999, is tried once
    // more as a stored ticket date.
    if (!InEditorYears(date))
        date = ParseTicketDate(trimmed);
    return InEditorYears(date) ? date : QDate();
}

bool TcxDateEdit::GetDateValue(QDate& Value) const
{
    Value = ParseText(text());
    return Value.isValid();
}

QDate TcxDateEdit::Date() const
{
    return ParseText(text());
}

QString TcxDateEdit::GetTextValue() const
{
    // The received value is given back only while the field is empty; any text change clears it in
    // the textChanged handler.
    if (text().isEmpty() && !fUnshownValue.isEmpty())
        return fUnshownValue;
    return TicketDateToText(Date());
}

void TcxDateEdit::SetTextValue(const QString& Value)
{
    const QDate date = ParseTicketDate(Value);
    SetDate(InEditorYears(date) ? date : QDate());
    // The raw value is kept after SetDate because SetDate's text change clears fUnshownValue;
    // swapping these steps would lose it.
    if (!InEditorYears(date))
        fUnshownValue = Value.trimmed();
}

void TcxDateEdit::SetDate(const QDate& Value)
{
    setText(InEditorYears(Value) ? QLocale().toString(Value, DisplayFormat()) : QString());
}

void TcxDateEdit::PickDate(const QDate& date)
{
    // The pop-up closes on every pick, even when the field then refuses the change.
    if (fPopup)
        fPopup->hide();
    if (isReadOnly() || !isEnabled())
        return;
    const QString text = InEditorYears(date) ? QLocale().toString(date, DisplayFormat()) : QString();
    // Picking the date already shown changes nothing and raises no signal.
    if (text == this->text())
        return;
    // As typed: the edit is the dealer's.
    selectAll();
    if (text.isEmpty())
        del();
    else
        insert(text);
    setFocus(Qt::OtherFocusReason);
}

void TcxDateEdit::ShowPopup()
{
    if (isReadOnly() || !isEnabled())
        return;
    // The pop-up and its widgets are created once and reused; QPointer drops the pointer if the
    // frame is destroyed.
    if (!fPopup) {
        fPopup = new QFrame(this, Qt::Popup);
        fPopup->setObjectName(QStringLiteral("CalendarPopup"));
        fPopup->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(fPopup);
        layout->setContentsMargins(2, 2, 2, 2);
        fCalendar = new QCalendarWidget(fPopup);
        fCalendar->setObjectName(QStringLiteral("Calendar"));
        layout->addWidget(fCalendar);
        auto* buttons = new QHBoxLayout;
        auto* today = new QPushButton(Translator().Translate(QStringLiteral("TcxDateEdit"),
                                                             QStringLiteral("TodayButton.text"), QStringLiteral("Today")),
                                      fPopup);
        today->setObjectName(QStringLiteral("TodayButton"));
        auto* clear = new QPushButton(Translator().Translate(QStringLiteral("TcxDateEdit"),
                                                             QStringLiteral("ClearButton.text"), QStringLiteral("Clear")),
                                      fPopup);
        clear->setObjectName(QStringLiteral("ClearButton"));
        buttons->addWidget(today);
        buttons->addStretch();
        buttons->addWidget(clear);
        layout->addLayout(buttons);
        // Both keyboard activation and a mouse click on a day pick it.
        connect(fCalendar, &QCalendarWidget::activated, this, &TcxDateEdit::PickDate);
        connect(fCalendar, &QCalendarWidget::clicked, this, &TcxDateEdit::PickDate);
        connect(today, &QPushButton::clicked, this, [this] { PickDate(QDate::currentDate()); });
        connect(clear, &QPushButton::clicked, this, [this] { PickDate(QDate()); });
    }
    const QDate date = Date();
    // An empty or unreadable field opens the calendar on today.
    fCalendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    fPopup->adjustSize();
    // The pop-up opens just below the edit, in global coordinates.
    fPopup->move(mapToGlobal(QPoint(0, height())));
    fPopup->show();
    fCalendar->setFocus(Qt::PopupFocusReason);
}

void TcxDateEdit::keyPressEvent(QKeyEvent* event)
{
    // F4 and Alt+Down open the calendar, as a drop-down box would.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        event->accept();
        ShowPopup();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TcxDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Focus going to the pop-up or another window leaves a half-typed text in place, so opening
    // the calendar does not undo it.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A text that is no date goes back to the last date shown: the field never leaves holding
    // something the ticket cannot store.
    if (!text().trimmed().isEmpty()) {
        const QDate date = Date();
        // fLastShownDate may be null, and then SetDate empties the field.
        SetDate(date.isValid() ? date : fLastShownDate);
    }
}
