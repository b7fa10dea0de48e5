#pragma once
// The dealer's working window. It owns the manager and composes: the menus (Session, Actions,
// Service), the header with the TEST/PROD server labels, the views of later work inside
// CenterDock(), and the status line with the connection state. It drives the session: the logon
// after the first showing (through the data module), logging off and quitting with the talks
// still running, the password-expiry prompt. Groups of actions are classes of their own
// (TSessionActions); views are widgets of their own with their own models.
//
// Everything here runs on the main thread. Prompts and re-logons asked for inside a manager event
// are queued, so no modal loop runs inside network processing.

#include "ui/actions_session.h"
#include "ui/form_base.h"

#include <QPointer>

#include <memory>

class QLabel;
class QMenu;
class TActionUpdatePump;
class TKoviChatManager;
class TLogonDialog;

class TMainForm : public TBaseForm {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    TKoviChatManager* ChatManager() const { return fChatManager; }
    TActionUpdatePump* ActionPump() const { return fPump; }
    TSessionActions* SessionActions() const { return fSessionActions; }
    // Where the views go: below the header, above the status line.
    QWidget* CenterDock() const { return fCenterDock; }
    QMenu* SessionMenu() const { return fSessionMenu; }
    QMenu* ActionsMenu() const { return fActionsMenu; }
    QMenu* ServiceMenu() const { return fServiceMenu; }
    QLabel* StateLabel() const { return fStateLabel; }

    TSessionState SessionState() const;
    bool SessionOpened() const { return fSessionOpened; }
    bool ExitPending() const { return fExitPending; }
    // The logon dialog while it is open.
    TLogonDialog* LogonDialog() const;

    // ---- session actions
    void Login();
    void Logout();
    void ShowChangePasswordDialog();
    // Asks `question`, naming the active talks when there are any; yes without asking when the
    // session is closed or closing.
    bool ConfirmQuit(const QString& question);
    // Stops the dealer's talks, then disconnects, through the disconnect dialog while talks remain.
    void EndSession(bool RefuseIncoming);
    // The dealer opened the download page: close, after an open logon dialog has ended.
    void CloseForUpgrade();
    // Days until the password expires: 0 expired, above 0 a warning, below 0 nothing.
    void PasswordExpiryPrompt(int days);

    void UpdateCaption();
    void UpdateServerLabels();
    void UpdateStateLabel();

protected:
    void Localized() override;
    void Colorize() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildHeader();
    void ConnectManager();
    bool ShowLogonDialog();
    void ConStateChanged();
    void FirstShow();
    bool LoadParams();
    void SaveParams();
    QString Text(const char* key, const char* english) const;

    TKoviChatManager* fChatManager; // owned (Qt child)
    TActionUpdatePump* fPump;
    TSessionActions* fSessionActions;
    QMenu* fSessionMenu = nullptr;
    QMenu* fActionsMenu = nullptr;
    QMenu* fServiceMenu = nullptr;
    QWidget* fCenterDock = nullptr;
    QWidget* fHeader = nullptr;
    QLabel* fTestSystemLabel = nullptr;
    QLabel* fProdSystemLabel = nullptr;
    QLabel* fStateLabel = nullptr;
    QPointer<TLogonDialog> fLogonDialog;
    bool fSessionOpened = false;
    bool fRelogonPending = false;
    bool fExitPending = false;
    bool fAlreadyVisible = false;
    bool fCloseAfterLogon = false;
};
