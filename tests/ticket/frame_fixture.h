#pragma once
// A ticket frame in a shown, active window with a fake holder, and the dealer's keyboard: fields
// are found by their object names and typed into with key events.

#include "locale_scope.h"

#include "ticket/frame_ticket.h"
#include "ticket/own_requisites.h"
#include "ticket/ticket.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class TFakeHolder : public ITicketHolder {
public:
    void SetTicketIsChanging(bool Value) override { Changes.push_back(Value); }
    bool IsTicketReadOnly() override { return ReadOnly; }
    TConfirmationStatus GetConfirmationStatus() override { return Status; }
    bool GetHasWord() override { return HasWord; }
    bool CanEditDetails() override { return Details; }
    bool CanEditCpDetails() override { return CpDetails; }
    bool CanEditPrivateComment() override { return PrivateComment; }
    bool IsDetails1Required() override { return Details1Required; }

    // Times the holder heard "the dealer started editing".
    int EditingNotices() const;

    bool ReadOnly = false;
    TConfirmationStatus Status;
    bool HasWord = true;
    bool Details = true;
    bool CpDetails = true;
    bool PrivateComment = true;
    bool Details1Required = false;
    std::vector<bool> Changes;
};

class TTestRequisites : public IOwnRequisites {
public:
    QString Requisites() const override { return QStringLiteral("OUR ACC 40702"); }
    QString Requisites2() const override { return QStringLiteral("OUR DEPO 77"); }
    QString LocalComment() const override { return QString(); }
};

// Uses the program's language sources; `language` "English" or "Russian".
void UseLanguage(const QString& language);

class TFrameFixture {
public:
    TFrameFixture();
    ~TFrameFixture();

    TTicketFrame* Frame() const { return fFrame; }
    TKoviChatTicket& Ticket() { return *fTicket; }
    TFakeHolder& Holder() { return fHolder; }

    // Picks the deal type in the deal-type box with the arrow keys.
    void ChooseDealType(TDealType DealType);
    QWidget* Field(const char* Name) const;
    // A line edit's text, an editable box's text or a fixed list's selected text.
    QString Text(const char* Name) const;
    // Focus, select all, the keys, then Tab. Keys are characters; a fixed list takes them as a
    // keyboard search.
    void Type(const char* Name, const QString& Keys);
    // Only the keys, into the focused field.
    static void Keys(QWidget* Target, const QString& Keys);
    static QWidget* KeyTarget(QWidget* Field);

private:
    const TTestRequisites fRequisites;
    std::unique_ptr<QWidget> fWindow;
    TTicketFrame* fFrame;
    std::unique_ptr<TKoviChatTicket> fTicket;
    TFakeHolder fHolder;
};

// An English-formatted number ("92,500,000.00") in the current locale's characters.
QString Num(const QString& english);
// A date as the date editors show it in the current locale.
QString DateText(const QDate& date);
// "@2024-03-31" is a date, a text of digits, "," "." and "-" a number, anything else itself.
QString Expected(const QString& text);
// "@2024-03-31" becomes the keys of that date in the current locale; other keys stay.
QString KeysOf(const QString& text);
