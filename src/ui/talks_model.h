#pragma once
// The negotiations: the active talks, newest at the top, each row a copy of what it shows (the
// talk may end and move on while its row stays until the dealer moves it to the blotter).

#include "core/talk.h"
#include "ui/view_columns.h"

#include <QColor>

enum TTalksColumn : int { tvBtns = 0, tvID, tvUsr, tvFirm, tvSubject, tvLastPhrase, tvWord };

// The buttons a row offers.
enum TTalkButtons : uint8_t {
    tbMoveToBlotter = 0, // image "up"
    tbAnswerHangUp,      // a call ringing here: Answer (default) and Hang Up
    tbHangUpCall,        // the dealer's own call ringing there: "hangup_call"
    tbHangUpSend,        // a running talk, the dealer holds the word: "hangup_send"
    tbHangUpRecv,        // a running talk, the counterparty holds it: "hangup_recv"
};
// Which buttons a talk's row gets.
TTalkButtons TalkButtonsFor(bool aConnected, TTalkState aState, TDirection aDirection, bool aMyTalk, bool aHasWord);

// The background of a talk's row: by its word mode, and whether the row is the focused one.
QColor TalkRowColor(bool aHardWord, bool aFocused);

// The letter of the n-th ringing call (from 0): "A" to "Z", then on from the space character.
QChar IncomingCallLetter(int aIndex);

struct TTalkRow {
    const TKoviChatTalk* Talk = nullptr; // identity only; never read through the model
    QString UserName, FirmCode, Subject, LastPhrase;
    TTalkState State = tsInit;
    TDirection Direction = dOutgoing;
    bool HasWord = false;
    bool HardWord = false;
    bool NewEvent = false;
    TTalkButtons Buttons = tbMoveToBlotter;

    static TTalkRow From(const TKoviChatTalk& aTalk, bool aConnected);
    bool IsRingingHere() const { return State == tsCall && Direction == dIncoming; }
};

class TTalksModel : public TGridModel {
public:
    explicit TTalksModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QStringList mimeTypes() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int RowOf(const TKoviChatTalk* aTalk) const;
    const TTalkRow* Row(int aRow) const;
    const TKoviChatTalk* TalkAt(int aRow) const;

    void InsertTop(const TTalkRow& aRow);
    // Rewrites a row in place.
    void SetRow(int aRow, const TTalkRow& aValue);
    // Deletes the row and inserts the new one at the same place.
    void ReplaceRow(int aRow, const TTalkRow& aValue);
    void RemoveRow(int aRow);
    void SetLastPhrase(int aRow, const QString& aText);
    void SetNewEvent(int aRow, bool aValue);
    void Clear();

private:
    std::vector<TTalkRow> fRows;
};

// Labels the ringing incoming calls from the top, "[A] Incoming call", "[B] ...", in one batch.
void RelabelIncomingCalls(TTalksModel& aModel);
