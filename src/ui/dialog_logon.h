#pragma once
// The logon dialog: user identifier (upper case, at most 12 characters) and password (at most
// 128). While it lives it owns the manager's connection-state handler: the saved one is put back
// when the dialog goes. OK starts exactly one connection attempt, shown by the connecting box;
// every state change of the attempt closes that box. A server answer "(E032)..." (outdated
// client) becomes the update offer; opening the download page ends the program.
//
//     TLogonDialog dialog(window);
//     dialog.Init(manager);
//     const bool ok = dialog.exec() == QDialog::Accepted;
//     if (dialog.UpgradeChosen()) ...close the main window after this returns...

#include "ui/dialog_okcancel.h"

#include "core/manager.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class TConnectInProgressDlg;
class TPasswordEdit;

class TLogonDialog : public TOkCancelDialog {
    Q_OBJECT

public:
    explicit TLogonDialog(QWidget* parent = nullptr);
    ~TLogonDialog() override;

    void Init(TKoviChatManager* AChatManager);

    QLineEdit* UserId() const { return fUserId; }
    TPasswordEdit* Password() const { return fPassword; }
    // Created on the first attempt; null before.
    TConnectInProgressDlg* ConnectingDialog() const { return fConnecting; }
    // The dealer opened the download page after an "(E032)" refusal.
    bool UpgradeChosen() const { return fUpgradeChosen; }

    static inline const QString kOutdatedClientMark = QStringLiteral("(E032)");

protected:
    bool InputValid() const override;
    void OkClicked() override;
    void Localized() override;
    void showEvent(QShowEvent* event) override;

private:
    void AfterAttempt();
    void RestoreHandler();

    QPointer<TKoviChatManager> fManager;
    TKoviChatManager::TManagerEvent fSavedHandler;
    bool fHandlerTaken = false;
    QLabel* fPicture;
    QLabel* fInfo;
    QLabel* fUserIdLabel;
    QLabel* fPasswordLabel;
    QLineEdit* fUserId;
    TPasswordEdit* fPassword;
    TConnectInProgressDlg* fConnecting = nullptr;
    QString fNotConnectedText;
    QString fCodePageText;
    bool fUpgradeChosen = false;
    bool fAttempting = false;
};
