#pragma once
// The two interfaces through which ticket editor frames talk to their owners.

#include "ticket/ticket_codes.h"

class TKoviChatTicket;

// The owner of an edited ticket: a talk, or the edit-ticket dialog.
class ITicketHolder {
public:
    virtual ~ITicketHolder() = default;

    // The user started editing (true), or the editor finished loading the ticket (false).
    virtual void SetTicketIsChanging(bool Value) = 0;
    // Only the private comment may be written back into the ticket.
    virtual bool IsTicketReadOnly() = 0;
    // A non-empty status locks the negotiated fields.
    virtual TConfirmationStatus GetConfirmationStatus() = 0;
    // The local side may type (holds the word).
    virtual bool GetHasWord() = 0;
    virtual bool CanEditDetails() = 0;
    virtual bool CanEditCpDetails() = 0;
    virtual bool CanEditPrivateComment() = 0;
    // The own requisites are a significant field, checked before a deal is confirmed.
    virtual bool IsDetails1Required() = 0;
};

// The common ticket frame, as the frame of one deal type sees it.
class ITicketFrameHost {
public:
    virtual ~ITicketFrameHost() = default;

    // Non-zero while the host copies a ticket into the controls; computed fields stay still then.
    virtual int GetInSetTicket() = 0;
    virtual TKoviChatTicket* GetTicket() = 0;
    // A field of the type frame is about to be edited.
    virtual void FieldEditing() = 0;
};
