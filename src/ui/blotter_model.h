#pragma once
// The blotter: one row per call the server numbered, with its state, parties, times and ticket.

#include "ui/object_grid_model.h"

class TKoviChatTalk;

enum TBlotterColumn : int {
    bcID = 0, bcCallDirection, bcTalkState, bcTrades, bcStart, bcFinish, bcUser, bcEMail, bcCounterpart,
    bcCPEmail, bcCpUserID, bcFirmId, bcFirm, bcCpFirmID, bcSubj,
    bcFirstTicketColumn, // the ticket columns follow in TicketColumns() order
};

// The blotter's status word of a talk ("Call", "Talk", "Confirm", "Deal", "Withdraw", "Finish",
// "Reject", "Cancel" or empty) and the text it is shown as, in the language shown.
QString BlotterStatusWord(const TKoviChatTalk& aTalk);
QString BlotterStatusText(const QString& aStatusWord);
// "Outgoing call" or "Incoming call", in the language shown.
QString CallDirectionText(bool aOutgoing);

class TBlotterModel : public TObjectGridModel {
public:
    explicit TBlotterModel(QObject* parent = nullptr);

    // The talk's row, added when new; a talk the server has not numbered is left out.
    void RefreshTalk(const TKoviChatTalk* aTalk);
    const TKoviChatTalk* TalkAt(int aRow) const { return static_cast<const TKoviChatTalk*>(ObjectAt(aRow)); }
    // The hidden identity column, after the designed ones.
    int ObjectColumn() const { return columnCount() - 1; }

protected:
    QVariant CellData(const void* aObject, int aColumn, int aRole) const override;
    // The default sort columns compare without building values.
    int CompareObjects(const void* aA, const void* aB, int aColumn) const override;
};
