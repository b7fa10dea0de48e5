#pragma once
// The counterparty choice of the new-call dialog. Single mode shows the firm the dialog was opened
// for (code in bold, full name in parentheses) with an Add Contact button; multi mode shows one
// clickable item per chosen firm in a wrapping row, followed by a list of the firms online, from
// which more are added. Clicking an item takes its firm off the list. A firm is chosen at most once.
//
// Firms are held by id and looked up when asked for: a dialog may stay open across a new session,
// whose firm list is a new one.

#include "ui/frame_base.h"

#include <QPointer>
#include <QStringList>


class QComboBox;
class QLabel;
class QToolButton;
class TFlowLayout;
class TKoviChatFirm;
class TKoviChatManager;

class TCpFirmFrame : public TBaseFrame {
    Q_OBJECT

public:
    explicit TCpFirmFrame(QWidget* parent = nullptr);

    // With a firm: single mode for it (it is chosen even when offline); without: multi mode.
    void Init(TKoviChatManager* aChatManager, TKoviChatFirm* aCurrent);
    int GetCpFirmCount() const { return int(fChosen.size()); }
    // Null when the manager no longer knows the firm.
    TKoviChatFirm* GetCpFirm(int aIndex) const;
    const QStringList& CpFirmIds() const { return fChosen; }
    bool MultiMode() const { return fMultiMode; }
    // Switches to multi mode (the first time) and gives the firm list the focus.
    void AppendContact();
    // Adds a firm to the chosen list, or moves its item to the end.
    void AddFirm(TKoviChatFirm* aFirm);

    QComboBox* FirmComboBox() const { return fFirmComboBox; }
    // The items of the chosen firms in multi mode, in order.
    QList<QLabel*> FirmItems() const;

    // Text of an entry of the firm list: the code padded to a column, a space, the full name.
    static QString FirmEntryText(const TKoviChatFirm& aFirm, const QFontMetrics& aMetrics, int aColumnWidth = 100);

Q_SIGNALS:
    void ContactsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFirmList();
    void FirmChosen(int aIndex);
    void RemoveItem(QLabel* aItem);
    QLabel* ItemOf(const TKoviChatFirm* aFirm) const;

    QPointer<TKoviChatManager> fChatManager;
    QString fCurrent;
    QStringList fChosen;
    bool fMultiMode = false;

    QLabel* fFirmId;
    QLabel* fFirmName;
    QToolButton* fAddButton;
    QWidget* fFirmPanel;
    TFlowLayout* fFlow;
    QComboBox* fFirmComboBox;
};
