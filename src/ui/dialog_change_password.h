#pragma once
// Changing the password: the current one, the new one and its repetition. OK runs the rules in
// their order and shows the first broken one; only then is the change sent. The server's refusal
// keeps the dialog open with its reason; its acceptance is shown and closes the dialog.

#include "ui/dialog_okcancel.h"

#include <QPointer>

class QLabel;
class TKoviChatManager;
class TPasswordEdit;

class TChangePasswordDialog : public TOkCancelDialog {
    Q_OBJECT

public:
    explicit TChangePasswordDialog(QWidget* parent = nullptr);

    void Init(TKoviChatManager* Manager);

    TPasswordEdit* edOld() const { return fOld; }
    TPasswordEdit* edNew() const { return fNew; }
    TPasswordEdit* edRepeat() const { return fRepeat; }
    // A change request is on its way to the server.
    bool Waiting() const { return fWaiting; }

protected:
    bool InputValid() const override { return !fWaiting; }
    void OkClicked() override;
    void Localized() override;

private:
    void Answered(const QString& result, const QString& error);

    QPointer<TKoviChatManager> fManager;
    QLabel* fOldLabel;
    QLabel* fNewLabel;
    QLabel* fRepeatLabel;
    TPasswordEdit* fOld;
    TPasswordEdit* fNew;
    TPasswordEdit* fRepeat;
    QString fCodePageText;
    bool fWaiting = false;
};
