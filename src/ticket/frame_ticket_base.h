#pragma once
// The base of the per-deal-type ticket frames: the registry by deal-type code, the life cycle of
// virtual operations the common ticket frame drives, and the shared editors (dates, amounts,
// codes, sides, base, settlement codes, securities) with the dealer's key rules.

#include "diag/error.h"
#include "ticket/ticket_amount_edit.h"
#include "ticket/ticket_combo_box.h"
#include "ticket/ticket_date_edit.h"
#include "ticket/ticket_holder.h"
#include "ticket/ticket_security_lookup.h"

#include "ui/frame_base.h"
#include <QString>

#include <functional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class TKoviChatTicket;

KOVI_DECLARE_ERROR(ETicketFrameError, EKoviError);

// At most `MaxLength` characters; a longer paste is refused whole instead of being cut.
void LimitTextLength(QLineEdit* Edit, int MaxLength);
// A text written while the dealer is elsewhere shows from its start, not scrolled to its end.
void ShowTextFromItsStart(QLineEdit* Edit);

class TTicketBaseFrame : public TBaseFrame {
    Q_OBJECT
public:
    using TFactory = std::function<TTicketBaseFrame*(QWidget* Owner, ITicketFrameHost* Host)>;

    // Codes compare with the letter case ignored; a second registration of a code replaces it.
    static void RegisterFrame(const QString& DealType, TFactory Factory);
    // The registered frame of the code, localised and initialised; ETicketFrameError for a code
    // without one.
    static TTicketBaseFrame* CreateFrame(QWidget* Owner, const QString& DealType, ITicketFrameHost* Host);

    void ClearFields() { DoClearFields(); }
    void DealTypeChanged(bool GainFocus) { DoDealTypeChanged(GainFocus); }
    void EnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled)
    {
        DoEnableFields(aEnabled, aDetailsEnabled, aCpDetailsEnabled);
    }
    void SaveTicket(bool CanEdit) { DoSaveTicket(CanEdit); }
    void SetTicket() { DoSetTicket(); }
    bool IsFieldsFilled(bool aDetails1Required) { return DoIsFieldsFilled(aDetails1Required); }

protected:
    TTicketBaseFrame(QWidget* Owner, ITicketFrameHost* Host);

    // After the frame is built and localised. The pick lists are filled as the editors are made.
    virtual void InitRepository() {}
    virtual void DoClearFields() = 0;
    virtual void DoDealTypeChanged(bool GainFocus) = 0;
    virtual void DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled) = 0;
    virtual bool DoIsFieldsFilled(bool aDetails1Required) = 0;
    virtual void DoSaveTicket(bool CanEdit) = 0;
    virtual void DoSetTicket() = 0;
    // The captions were localised again (a new language).
    virtual void CaptionsLocalized() {}

    void changeEvent(QEvent* event) override;

    int InSetTicket() const { return fHost ? fHost->GetInSetTicket() : 0; }
    TKoviChatTicket* Ticket() const { return fHost ? fHost->GetTicket() : nullptr; }
    // A ticket field is about to be edited by the dealer.
    void TicketFieldEditing();

    // The shared editors, named and wired to the editing notice.
    TcxDateEdit* NewDateEdit(const char* Name);
    TcxCurrencyEdit* NewPriceEdit(const char* Name);
    TcxCurrencyEdit* NewQtyEdit(const char* Name);
    TcxCurrencyEdit* NewRateEdit(const char* Name);
    TcxCurrencyEdit* NewSwapEdit(const char* Name);
    TcxCurrencyEdit* NewValueEdit(const char* Name);
    TTicketComboBox* NewCurrencyBox(const char* Name);
    TTicketComboBox* NewPairBox(const char* Name);
    TTicketComboBox* NewBuySellBox(const char* Name);
    TTicketComboBox* NewBorrowLendBox(const char* Name);
    TTicketComboBox* NewSwapBuySellBox(const char* Name);
    TTicketComboBox* NewBaseBox(const char* Name);
    TTicketComboBox* NewSettleCodeBox(const char* Name);
    TSecurityLookupEdit* NewSecurityLookup(const char* Name);
    // A requisites field (150 characters).
    QLineEdit* NewDetailsEdit(const char* Name);

    // Rows of caption and field; the caption label is named after the field + "Label".
    QLabel* AddRow(const QString& Caption, QWidget* Field);
    // Two fields joined by "/" (a label named after the first field + "SepLabel").
    QLabel* AddPairRow(const QString& Caption, QWidget* First, QWidget* Second);
    // Rows go into a titled group until `EndGroup`.
    QGroupBox* BeginGroup(const char* Name, const QString& Title);
    void EndGroup();

    // The side of the box's selection (sbUnknown without one) into the ticket.
    static void SetSide(TTicketComboBox* Box, TKoviChatTicket* Ticket);
    // Not blank after trimming.
    static bool Filled(const QString& Text);
    // The field is enabled as far as this frame decides (a disabled window around does not count).
    bool FieldEnabled(const QWidget* Field) const { return Field->isEnabledTo(this); }

    // Sets a re-entrancy flag for its lifetime: fields a handler writes start no other handler.
    class TChangingScope {
    public:
        explicit TChangingScope(bool& flag) : fFlag(flag) { fFlag = true; }
        ~TChangingScope() { fFlag = false; }
        TChangingScope(const TChangingScope&) = delete;
        TChangingScope& operator=(const TChangingScope&) = delete;

    private:
        bool& fFlag;
    };

private:
    void Initialize();
    template <class T>
    T* Named(T* widget, const char* name);
    TTicketComboBox* NewList(const char* Name, TTicketComboBox::TKind Kind);

    ITicketFrameHost* fHost;
    QGridLayout* fGrid;
    QGridLayout* fRows;
};

// Registers the five deal-type frames of this folder ("FX", "FXSWAP", "IBL", "SPOT", "REPO");
// calling it again does nothing. A static library drops units nothing refers to, so the frames
// are registered by a call, not by initialisers of their own files.
void RegisterTicketFrames();
