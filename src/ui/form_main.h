#pragma once
// The dealer's working window, a shell that composes: the menus (Session, Actions, Service), the
// calls and tickets pages, the contacts and negotiations with their toolbars, the talk panel
// (transcript, phrase box, ticket panel), and the status line. The parts are classes of their own:
// the centre's widgets (TMainFormPages), the layout kept between sessions (TMainFormLayout), the
// manager's events on the grids (TMainFormEvents), the session's life (TSessionLife), the alerts.
// The window gives each part what only it has through small interfaces.
//
// Everything here runs on the main thread. Prompts, closes and re-logons asked for inside a
// manager event or a modal dialog are queued, so no modal loop runs inside network processing.

#include "ui/actions_session.h"
#include "ui/actions_talk.h"
#include "ui/dealing_keys.h"
#include "ui/form_base.h"
#include "ui/form_main_events.h"
#include "ui/form_main_session.h"

#include <QPointer>

#include <memory>

class QLabel;
class QMenu;
class TActionUpdatePump;
class TAlertManager;
class TAlertWindowManager;
class TContactsActions;
class TKoviChatManager;
class TLogonDialog;
class TMainFormLayout;
class TMainFormPages;
class TQtSoundSink;
class TScreenDensityWatch;
class TTalkPanel;
class TTicketDialogRunner;

class TMainForm : public TBaseForm,
                  public IMainWindowHost,
                  public ISessionDialogs,
                  public ITalkToolbarWindow,
                  public IDealingKeyTarget {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    TKoviChatManager* ChatManager() const { return fChatManager; }
    TActionUpdatePump* ActionPump() const { return fPump; }
    TSessionActions* SessionActions() const { return fSessionActions; }
    TMainFormPages* Pages() const { return fPages; }
    TMainFormLayout* Layout() const { return fLayout.get(); }
    TMainFormEvents* Events() const { return fEvents; }
    TAlertManager* Alerts() const { return fAlerts; }
    TAlertWindowManager* AlertWindows() const { return fAlertWindows; }
    TTalkPanel* TalkPanel() const { return fTalkPanel; }
    // The edit-ticket dialog and the capture of what it accepted.
    TTicketDialogRunner* TicketDialogs() const { return fTicketDialogs; }
    // The current talk is rendered again when the window's density changes.
    TScreenDensityWatch* DensityWatch() const { return fDensityWatch; }
    // Where the views are: below the menu bar, above the status line.
    QWidget* CenterDock() const { return fCenterDock; }
    QMenu* SessionMenu() const { return fSessionMenu; }
    QMenu* ActionsMenu() const { return fActionsMenu; }
    QMenu* ServiceMenu() const { return fServiceMenu; }
    QLabel* StateLabel() const { return fStateLabel; }

    TSessionState SessionState() const;
    bool SessionOpened() const;
    bool ExitPending() const;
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

    // ---- the current talk: the talks view's focused row
    TKoviChatTalk* CurrentTalk() const override { return fCurTalk; }
    void SetCurrentTalk(TKoviChatTalk* aTalk);
    // A finished talk of this session offers its ticket once, while the window is active, as the
    // notification options ask.
    void ProposeTrade(TKoviChatTalk* aTalk);

    // ---- settings and layout
    void ApplySettings();
    void ComputeDefaultLayout(bool aWidth, bool aHeight);
    // The factory layout: the settings' defaults, the panels' designed sizes, the def_ files.
    void ReStoreDefInterfaceParams();

    // ---- IMainWindowHost
    void UpdateCaption() override;
    void UpdateServerLabels() override;
    bool IsActiveForm() const override;
    void RenderCurrentTalk() override;
    void AppendTalkItem(const QString& aText, TTalkItemType aType, const QDateTime& aTime) override;
    void ReloadTicket() override;
    void UpdateTicketFrameEnabled() override;
    void FocusPhrase() override;
    void ClearPhraseIfEqual(const QString& aText) override;
    void PostProposeTrade() override;
    void PostPasswordExpiry(int aDays) override;
    void PostInfo(const QString& aText) override;
    void PostError(const QString& aText) override;
    void SessionDisconnected() override;
    void SignInChat() override {}
    void SetBusyCursor(bool aBusy) override;
    void UpdateStateLabel();

    // ---- ITalkToolbarWindow
    void Contact() override;
    void PassAbbrKey() override;
    void MoveToBlotter(TKoviChatTalk* aTalk) override;
    void ShowPrintPreview() override;
    bool AcceptCommandActive() override { return false; }
    void StartAcceptCommand() override {}
    void DisableCommandLine() override {}
    TKoviChatTalk* FocusedTalk() override;

    // ---- IDealingKeyTarget
    void RunAction(const QString& aActionName) override;
    void MoveTalkFocus(int aDelta) override;
    void ShowCallsPage() override;
    void ShowTicketsPage() override;
    void MoveFocus(bool aNext) override;
    bool HoldsWord() override;
    void InsertPhraseText(const QString& aText) override;
    void BringToFront() override;
    void HandleFxtKeyabordKeyDown(quint16 Key) override;

protected:
    void Localized() override;
    void Colorize() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    // ---- ISessionDialogs
    bool AskYesNo(const QString& aText) override;
    void RunDisconnectDialog() override;
    bool AskPasswordChange(int aDays, const QString& aText) override;
    bool RunChangePasswordDialog() override;
    void CloseWindow() override;

private:
    void BuildMenus();
    void BuildAlerts();
    void BuildTalkPanel();
    void ConnectManager();
    void ConnectViews();
    bool ShowLogonDialog();
    void FirstShow();
    bool LoadParams();
    void SaveParams();
    void SaveTemplates();
    // The talks view's rows changed: the current talk follows the focused row.
    void FollowFocusedTalk();
    void TalkButtonClicked(const TKoviChatTalk* aTalk, int aButton);
    void RunQueued(std::function<void()> aWork);
    QString Text(const char* key, const char* english) const;

    TKoviChatManager* fChatManager; // owned (Qt child)
    TActionUpdatePump* fPump;
    TSessionActions* fSessionActions;
    QMenu* fSessionMenu = nullptr;
    QMenu* fActionsMenu = nullptr;
    QMenu* fServiceMenu = nullptr;
    QWidget* fCenterDock = nullptr;
    TMainFormPages* fPages = nullptr;
    std::unique_ptr<TMainFormLayout> fLayout;
    QLabel* fStateLabel = nullptr;
    TQtSoundSink* fSoundSink = nullptr;
    TAlertWindowManager* fAlertWindows = nullptr;
    TAlertManager* fAlerts = nullptr;
    TMainFormEvents* fEvents = nullptr;
    TSessionLife* fSession = nullptr;
    TTalkPanel* fTalkPanel = nullptr;
    TScreenDensityWatch* fDensityWatch = nullptr;
    TContactsActions* fContacts = nullptr;
    TTicketDialogRunner* fTicketDialogs = nullptr;
    TKoviChatTalk* fCurTalk = nullptr;
    QPointer<TLogonDialog> fLogonDialog;
    bool fAlreadyVisible = false;
    bool fLoadingSettings = false;
    bool fCloseAfterLogon = false;
    bool fClosed = false;
};
