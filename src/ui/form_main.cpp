/*
 * Builds the dealing main window around one TKoviChatManager that it creates and owns. Around the
 * manager sit pages for contacts, talks, blotter and trades, a talk panel, alert windows, and
 * helpers that take over the manager's events (TMainFormEvents), the session life (TSessionLife),
 * ticket dialogs and contact actions. An idle-time action pump keeps enabled states, the caption
 * and the status line current. The manager calls back into the window for the logon dialog and for
 * loading and saving settings, and the destructor clears those hooks first. The current talk
 * follows the talks view's focus through SetCurrentTalk, which hands it to the panel and may offer
 * a trade ticket.
 */
#include "ui/form_main.h"

#include "core/manager.h"
#include "i18n/localize.h"
#include "i18n/translate.h"
#include "i18n/utils.h"
#include "protocol/client.h"
#include "settings/alert_window.h"
#include "settings/alerts.h"
#include "settings/settings.h"
#include "settings/sound_player.h"
#include "talk/color_values.h"
#include "talk/colorizer.h"
#include "ui/actions_contacts.h"
#include "ui/datamodule.h"
#include "ui/dialog_new_call.h"
#include "ui/dialog_change_password.h"
#include "ui/dialog_disconnect.h"
#include "ui/dialog_logon.h"
#include "ui/firms_view.h"
#include "ui/form_main_layout.h"
#include "ui/form_main_pages.h"
#include "ui/form_main_texts.h"
#include "ui/form_templates.h"
#include "ui/kit/action_update_pump.h"
#include "ui/phrase_input.h"
#include "ui/screen_density_watch.h"
#include "ui/talk_panel.h"
#include "ui/talks_view.h"
#include "ui/template_list.h"
#include "ui/ticket_dialog_runner.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The incoming-call corner window stays this long.
constexpr int kIncomingCallDisplayMs = 20000;
// The talk panel's own splitters (the transcript over the phrase box).
const QString kTalkPanelLayout = QStringLiteral("Interface/TalkPanel/Layout");

QString Title()
{
    // Window captions and the window's message boxes take the application's display name.
    return QApplication::applicationDisplayName();
}

void SetLabelColors(QLabel* label, const QColor& background, const QColor& text)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    // A label does not paint its Window background without auto-fill, so the background colour
    // would not show.
    label->setAutoFillBackground(true);
}

QSettings UserStore()
{
    // A per-user store for what the settings file does not hold: the talk panel's splitters and
    // the views' layouts.
    return QSettings(QStringLiteral("KOVI"), QStringLiteral("Dealing"));
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : TBaseForm(parent)
    , fChatManager(new TKoviChatManager(this))
    , fPump(new TActionUpdatePump(this))
    , fSessionActions(new TSessionActions(this, fPump))
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(1000, 600);
    fChatManager->setObjectName(QStringLiteral("ChatManager"));
    fCenterDock = new QWidget(this);
    fCenterDock->setObjectName(QStringLiteral("CenterDock"));
    setCentralWidget(fCenterDock);
    fPages = new TMainFormPages(fCenterDock);
    BuildMenus();
    fStateLabel = new QLabel(this);
    fStateLabel->setObjectName(QStringLiteral("ConnectionStateLabel"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(fStateLabel, 1);
    BuildAlerts();
    // fAlerts must already exist here, which is why BuildAlerts runs before this.
    fEvents = new TMainFormEvents(fChatManager, this, fPages->Firms(), fPages->Talks(), fPages->Blotter(),
                                  fPages->Trades(), fAlerts, this);
    fSession = new TSessionLife(fChatManager, this, this);
    fTicketDialogs = new TTicketDialogRunner(this, fChatManager, this);
    BuildTalkPanel();
    // Begin Negotiation and the online filter; the class takes the contacts view's Enter and double click.
    fContacts = new TContactsActions(fChatManager, fPages->Firms(), this, this);
    fPages->FirmsToolbar()->addAction(fContacts->OnlineFirmsAction());
    fPages->FirmsToolbar()->addAction(fContacts->MakeCallAction());
    // The contacts actions are refreshed at idle time, like the other pumped objects.
    fPump->Add(fContacts, [this] { fContacts->Update(); });
    ConnectManager();
    ConnectViews();
    // The designed layouts, before anything stored is applied.
    fLayout = std::make_unique<TMainFormLayout>(*fPages);
    fLayout->WriteDefaultLayouts();
    TTemplateList::Instance().LoadFromRegistry();
    fTalkPanel->ReloadStandardPhrases(); // the phrases' keys work before the menu first opens
    if (TChatDataModule* module = TChatDataModule::Instance()) {
        // The data module can outlive the window. The QPointer turns an upgrade callback that
        // arrives after destruction into nothing.
        QPointer<TMainForm> self(this);
        module->OnUpgradeChosen = [self] {
            if (self)
                self->CloseForUpgrade();
        };
    }
    UpdateCaption();
    UpdateServerLabels();
    // The own firm's name arrives with the firm list after the logon: the caption and the status
    // line follow at idle time.
    fPump->Add(this, [this] {
        UpdateCaption();
        UpdateStateLabel();
    });
}

TMainForm::~TMainForm()
{
    // The manager goes with this window; nothing it raises may reach a half-destroyed window, and
    // the grids pointing into its lists are emptied first.
    fChatManager->LoginDlgFunc = nullptr;
    // Every hook that calls back into the window is cleared, so a late load, save or logon request
    // finds no window to reach.
    fChatManager->OnLoadParams = nullptr;
    fChatManager->OnSaveParams = nullptr;
    fChatManager->OnSecuritiesRead = nullptr;
    // The current talk is dropped from the window and the panel before fEvents empties the views
    // that list the talks.
    fCurTalk = nullptr;
    fTalkPanel->SetTalk(nullptr);
    fEvents->ClearObjectViews();
    // Deleted explicitly rather than with the other QObject children, so it goes while the pages
    // and the manager it was given still exist.
    delete fEvents;
    fEvents = nullptr;
}

void TMainForm::BuildMenus()
{
    fSessionMenu = menuBar()->addMenu(QStringLiteral("Session"));
    fSessionMenu->setObjectName(QStringLiteral("miSession"));
    fSessionMenu->addAction(fSessionActions->LoginAction());
    fSessionMenu->addSeparator();
    fSessionMenu->addAction(fSessionActions->ChangePasswordAction());
    fSessionMenu->addSeparator();
    fSessionMenu->addAction(fSessionActions->LogoutAction());
    fSessionMenu->addAction(fSessionActions->ExitAction());
    // The blotter and ticket-list actions fill this as they arrive.
    fActionsMenu = menuBar()->addMenu(QStringLiteral("Actions"));
    fActionsMenu->setObjectName(QStringLiteral("miBlotter"));
    fServiceMenu = menuBar()->addMenu(QStringLiteral("Service"));
    fServiceMenu->setObjectName(QStringLiteral("miService"));
    // The standard phrases' editor is reached from the phrase box's menu; this item stays hidden.
    auto* phrases = new QAction(QStringLiteral("Standard phrases..."), this);
    phrases->setObjectName(QStringLiteral("SetStdPhraseAction"));
    phrases->setVisible(false);
    // The action is always enabled. When the editor reports a change, the panel reloads the
    // phrases so their keys follow the edit, and the editor can ask which window action already
    // holds a key.
    fPump->Bind(phrases, [] { return true; }, [this] {
        if (EditTemplates(this, [this](const QKeySequence& key) { return WindowShortcutOwner(this, key); }))
            fTalkPanel->ReloadStandardPhrases();
    });
    fServiceMenu->addAction(phrases);
}

void TMainForm::BuildAlerts()
{
    fSoundSink = new TQtSoundSink(this);
    fAlertWindows = new TAlertWindowManager(this);
    fAlertWindows->setObjectName(QStringLiteral("AlertWindows"));
    fAlertWindows->SetMainWindow(this);
    // ApplySettings sets the same 20-second display time again.
    fAlertWindows->SetIncomingCallDisplayTime(kIncomingCallDisplayMs);
    if (TChatDataModule* module = TChatDataModule::Instance()) {
        QPointer<TChatDataModule> images(module);
        // The QPointer is checked at every call, so an alert shown after the data module is gone
        // gets an empty pixmap.
        fAlertWindows->SetImageProvider([images](int index) {
            return images ? images->ImageCollection().Icon(index).pixmap(32, 32) : QPixmap();
        });
    }
    fAlerts = new TAlertManager(fChatManager, nullptr, this);
    fAlerts->setObjectName(QStringLiteral("AlertManager"));
    fAlerts->SetSoundSink(fSoundSink);
    fAlerts->SetDisplay(fAlertWindows);
    // The two managers are linked both ways: fAlerts sends sounds and windows out through the
    // display, and the display knows its manager.
    fAlertWindows->SetAlertManager(fAlerts);
}

void TMainForm::BuildTalkPanel()
{
    fTalkPanel = new TTalkPanel(fChatManager, *this, fCenterDock);
    fPages->SetTalkPanel(fTalkPanel);
    // A standard phrase never takes a key that one of the window's own actions holds.
    fTalkPanel->SetShortcutOwner([this](const QKeySequence& key) { return !WindowShortcutOwner(this, key).isEmpty(); });
    // The panel's action states are refreshed at idle time too.
    fPump->Add(fTalkPanel, [this] { fTalkPanel->UpdateActions(); });
    fDensityWatch = new TScreenDensityWatch(this);
    // A change of screen density re-renders the transcript.
    connect(fDensityWatch, &TScreenDensityWatch::densityChanged, this, &TMainForm::RenderCurrentTalk);
    QToolBar* toolbar = fPages->TalkToolbar();
    TTalkActions* actions = fTalkPanel->TalkActions();
    // Actions the panel does not have are skipped, so the toolbar holds only those found, in this
    // order.
    for (const char* name : {"ContactAction", "InterruptAction", "TransmitAction", "ConfirmAction", "AbbrAction",
                             "EndTalkAction", "PrintTalkAction", "BellAction"}) {
        if (QAction* action = actions->Action(QString::fromLatin1(name)))
            toolbar->addAction(action);
    }
}

void TMainForm::ConnectManager()
{
    // TMainFormEvents took the manager's events; the window keeps the dialogs and the settings.
    fChatManager->LoginDlgFunc = [this](TKoviChatManager*) { return ShowLogonDialog(); };
    // The manager argument is ignored: there is only the window's own manager.
    fChatManager->OnLoadParams = [this](TKoviChatManager*) { return LoadParams(); };
    fChatManager->OnSaveParams = [this](TKoviChatManager*) { SaveParams(); };
}

void TMainForm::ConnectViews()
{
    TTalksView* talks = fPages->Talks();
    connect(talks, &TTalksView::focusedTalkChanged, this, [this](const TKoviChatTalk*) { FollowFocusedTalk(); });
    connect(talks, &TTalksView::talkButtonClicked, this,
            [this](const TKoviChatTalk* talk, TTalkButton button) { TalkButtonClicked(talk, int(button)); });
    // Rows that go (a new session, a row moved to the blotter) may take the current talk along.
    TTalksModel* model = talks->TalksModel();
    // A reset or removed rows can leave another talk, or none, focused. FollowFocusedTalk re-reads
    // it, and SetCurrentTalk does nothing when the talk is unchanged.
    connect(model, &QAbstractItemModel::modelReset, this, &TMainForm::FollowFocusedTalk);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TMainForm::FollowFocusedTalk);
}

TLogonDialog* TMainForm::LogonDialog() const
{
    return fLogonDialog;
}

bool TMainForm::SessionOpened() const
{
    // Returns false once the destructor has cleared fEvents.
    return fEvents && fEvents->SessionOpened();
}

bool TMainForm::ExitPending() const
{
    return fSession->ExitPending();
}

TSessionState TMainForm::SessionState() const
{
    TSessionState state;
    state.ExitPending = fSession->ExitPending();
    state.Disconnecting = fChatManager->IsDisconnecting();
    state.Connected = fChatManager->IsConnected();
    state.Disconnected = fChatManager->IsDisconnected();
    return state;
}

QString TMainForm::Text(const char* key, const char* english) const
{
    // The text is looked up by key in the TMainForm section, with the English text given
    // alongside.
    return Translator().Translate(QStringLiteral("TMainForm"), QString::fromLatin1(key), QString::fromUtf8(english));
}

void TMainForm::RunQueued(std::function<void()> aWork)
{
    QPointer<TMainForm> self(this);
    // The work runs on a later pass of the event loop. If the window has been destroyed by then,
    // the QPointer is null and the work is dropped.
    QMetaObject::invokeMethod(
        this, [self, aWork = std::move(aWork)] { if (self) aWork(); }, Qt::QueuedConnection);
}

// ---- start-up

void TMainForm::showEvent(QShowEvent* event)
{
    TBaseForm::showEvent(event);
    // Only the first show queues FirstShow. Later shows, after hiding or minimizing, add nothing.
    if (!fAlreadyVisible) {
        fAlreadyVisible = true;
        // After the window is on the screen, not inside its show.
        QMetaObject::invokeMethod(this, &TMainForm::FirstShow, Qt::QueuedConnection);
    }
}

void TMainForm::FirstShow()
{
    // Default proportions are computed for both dimensions before the stored settings are loaded
    // through the manager.
    ComputeDefaultLayout(true, true);
    // When the manager's loading fails, the dealer sees the box and the application exits with
    // code 1 without applying any settings.
    if (!fChatManager->LoadParams()) {
        QMessageBox box(QMessageBox::Critical, Text("InitErrorTitle", "KOVI Dealing initialization error"),
                        Text("InitErrorText", "Application will be terminated now."), QMessageBox::Ok, this);
        box.exec();
        QApplication::exit(1);
        return;
    }
    ApplySettings();
    if (TChatDataModule* module = TChatDataModule::Instance())
        module->MainFormOnShowing(fChatManager);
}

bool TMainForm::LoadParams()
{
    // fLoadingSettings keeps resizeEvent from recomputing panel proportions while the window
    // position and panel sizes are being restored.
    fLoadingSettings = true;
    TKoviChatSettings& settings = SettingsInstance();
    // The work area is set before positions are loaded. Without a screen an empty rectangle is
    // passed.
    settings.Positions().SetWorkArea(screen() ? screen()->availableGeometry() : QRect());
    settings.LoadFromFile(TKoviChatSettings::DefaultFileName());
    settings.Positions().MainForm().LoadPosition(this);
    QSettings store = UserStore();
    fTalkPanel->RestoreLayout(store.value(kTalkPanelLayout).toByteArray());
    fLayout->ApplyPanelSizes(settings.Positions());
    fLayout->LoadViewLayouts(store);
    // The calls page is shown after the stored layouts are applied, whatever page was visible
    // before.
    ShowCallsPage();
    fLoadingSettings = false;
    // The options dialog that would ask for the server belongs to later work: without a server the
    // program cannot start.
    const TGlobalOptions& options = settings.GlobalOptions();
    // Both values are trimmed, so a server made only of spaces counts as missing and the start
    // fails.
    return !options.DealingServer().trimmed().isEmpty() && !options.DealingService().trimmed().isEmpty();
}

void TMainForm::SaveParams()
{
    TKoviChatSettings& settings = SettingsInstance();
    settings.Positions().MainForm().SavePosition(this);
    fLayout->CapturePanelSizes(settings.Positions());
    QSettings store = UserStore();
    fLayout->SaveViewLayouts(store);
    store.setValue(kTalkPanelLayout, fTalkPanel->SaveLayout());
    // sync writes the store now instead of when the QSettings object is destroyed.
    store.sync();
    // A failed write of the settings file is reported in a box and does not stop the rest of the
    // save or the close around it.
    try {
        settings.SaveToFile(TKoviChatSettings::DefaultFileName());
    } catch (const std::exception& e) {
        ShowErrorMsg(Title(), QString::fromUtf8(e.what()));
    }
}

void TMainForm::SaveTemplates()
{
    if (!TTemplateList::Instance().SaveToRegistry())
        ShowErrorMsg(Title(), Text("TemplatesNotSaved", "The standard phrases could not be saved."));
}

void TMainForm::ApplySettings()
{
    TKoviChatSettings& settings = SettingsInstance();
    const QString language = settings.VisualOptions().Language();
    // An empty language keeps the current one, and a language that differs only in letter case is
    // left alone.
    if (!language.isEmpty() && language.compare(Translator().Language(), Qt::CaseInsensitive) != 0)
        Translator().SetLanguage(language); // every window follows through the language change
    TKoviChatColorizer& colorizer = ColorizerInstance();
    TKoviChatColorScheme* scheme = colorizer.FindScheme(settings.VisualOptions().ColorScheme());
    // An unknown scheme name leaves the current scheme. All windows are recoloured only when the
    // scheme actually changes.
    if (scheme && scheme != colorizer.Current()) {
        colorizer.SetCurrent(scheme);
        ColorizeAllWindows();
    }
    fAlertWindows->SetIncomingCallDisplayTime(kIncomingCallDisplayMs);
    // The transcript is redrawn so it picks up any new language or colours.
    RenderCurrentTalk();
}

void TMainForm::ComputeDefaultLayout(bool aWidth, bool aHeight)
{
    fLayout->ComputeDefaultLayout(aWidth, aHeight, SettingsInstance().Positions());
}

void TMainForm::ReStoreDefInterfaceParams()
{
    // Settings go back to defaults, the panels take default proportions and the views their
    // written default layouts, all with resizing held off.
    fLoadingSettings = true;
    SettingsInstance().Reset(false);
    ComputeDefaultLayout(true, true);
    fLayout->RestoreDefaultLayouts();
    fLoadingSettings = false;
    ApplySettings();
    // Enabled states are refreshed at once instead of waiting for idle time.
    fPump->Update();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    TBaseForm::resizeEvent(event);
    // Nothing is recomputed before the first show, while settings load, or after the close has
    // started.
    if (!fAlreadyVisible || fLoadingSettings || fClosed)
        return;
    // Panels keep their proportions in the dimension that changed; dragged sizes last until then.
    const QSize old = event->oldSize();
    // Only a dimension that changed is recomputed. Example: going from 1200×800 to 1400×800
    // recomputes widths only and keeps dragged heights.
    ComputeDefaultLayout(old.width() != width(), old.height() != height());
}

// ---- the session

bool TMainForm::ShowLogonDialog()
{
    // The dialog lives on the stack. fLogonDialog points to it only while exec runs, so
    // CloseForUpgrade and PostError can reach it.
    TLogonDialog dialog(this);
    fLogonDialog = &dialog;
    dialog.Init(fChatManager);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Closing is wanted when an upgrade was chosen in the dialog or when CloseForUpgrade ran
    // during it. The close is queued, so it comes after the manager's call into this method has
    // returned.
    const bool close = dialog.UpgradeChosen() || fCloseAfterLogon;
    fLogonDialog = nullptr;
    if (close) {
        fCloseAfterLogon = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    return ok;
}

void TMainForm::Login()
{
    // A connection is started only from the disconnected state. While connecting or connected,
    // Login does nothing.
    if (fChatManager->IsDisconnected())
        fChatManager->Connect();
}

void TMainForm::Logout()
{
    fSession->Logout();
}

void TMainForm::ShowChangePasswordDialog()
{
    RunChangePasswordDialog();
}

bool TMainForm::ConfirmQuit(const QString& question)
{
    return fSession->ConfirmQuit(question);
}

void TMainForm::EndSession(bool RefuseIncoming)
{
    fSession->EndSession(RefuseIncoming);
}

void TMainForm::CloseForUpgrade()
{
    if (fLogonDialog) {
        // The close waits until the logon dialog's own loop has ended (ShowLogonDialog).
        fCloseAfterLogon = true;
        // Rejecting ends the dialog's exec, and ShowLogonDialog then sees fCloseAfterLogon and
        // queues the close.
        fLogonDialog->reject();
        return;
    }
    // Queued, so the close does not run inside the data module's callback.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::PasswordExpiryPrompt(int days)
{
    fSession->PasswordExpiryPrompt(days);
}

bool TMainForm::AskYesNo(const QString& aText)
{
    return ::AskYesNo(Title(), aText) == QMessageBox::Yes;
}

void TMainForm::RunDisconnectDialog()
{
    TDisconnectDlg::DoDisconnect(fChatManager);
}

bool TMainForm::AskPasswordChange(int aDays, const QString& aText)
{
    // Zero days means the password has expired. The box then becomes a warning, and its second
    // button reads Cancel instead of Later.
    const bool expired = aDays == 0;
    QMessageBox box(expired ? QMessageBox::Warning : QMessageBox::Information, Title(), aText, QMessageBox::NoButton,
                    this);
    box.setObjectName(QStringLiteral("PasswordExpiryBox"));
    QPushButton* now = box.addButton(GetConst(QStringLiteral("PwdChangeNow")), QMessageBox::AcceptRole);
    QPushButton* later = box.addButton(
        GetConst(expired ? QStringLiteral("CancelButton") : QStringLiteral("PwdChangeLater")), QMessageBox::RejectRole);
    box.setDefaultButton(now);
    box.setEscapeButton(later);
    box.exec();
    // Returns true only for the change-now button. Escape, or closing the box any other way,
    // counts as no change.
    return box.clickedButton() == now;
}

bool TMainForm::RunChangePasswordDialog()
{
    TChangePasswordDialog dialog(this);
    dialog.Init(fChatManager);
    return dialog.exec() == QDialog::Accepted;
}

void TMainForm::CloseWindow()
{
    close();
}

void TMainForm::SessionDisconnected()
{
    fSession->Disconnected();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // TSessionLife decides. A refused close leaves the window and the session as they were.
    if (!fSession->CloseRequested()) {
        event->ignore();
        return;
    }
    // fClosed stops resizeEvent from recomputing layouts while the window closes.
    fClosed = true;
    // The current talk's private comment is saved before the settings and phrases are written.
    if (fCurTalk)
        fTalkPanel->SavePrivateComment();
    SaveParams();
    SaveTemplates();
    fAlertWindows->CloseAlerts(std::nullopt);
    event->accept();
}

// ---- the manager's events, as the window shows them

bool TMainForm::IsActiveForm() const
{
    return isActiveWindow();
}

void TMainForm::PostProposeTrade()
{
    // Queued: the offer runs on a later loop pass for the talk that is current then, which may not
    // be the one current at posting time.
    RunQueued([this] { ProposeTrade(fCurTalk); });
}

void TMainForm::PostPasswordExpiry(int aDays)
{
    RunQueued([this, aDays] { PasswordExpiryPrompt(aDays); });
}

void TMainForm::PostInfo(const QString& aText)
{
    // The text is captured by value, so the message outlives its sender's string.
    RunQueued([aText] { ShowInfoMsg(Title(), aText); });
}

void TMainForm::PostError(const QString& aText)
{
    // An outdated client hears it from the logon dialog's update offer.
    if (fLogonDialog && aText.startsWith(TLogonDialog::kOutdatedClientMark))
        return;
    // Every other error is shown queued, after the manager's call has returned.
    RunQueued([aText] { ShowErrorMsg(Title(), aText); });
}

void TMainForm::SetBusyCursor(bool aBusy)
{
    // Each busy call pushes a wait cursor. Each non-busy call pops one if any is set, so busy and
    // non-busy calls are expected to pair.
    if (aBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TMainForm::ProposeTrade(TKoviChatTalk* aTalk)
{
    // Offers only for the current talk, and only while the window is active and connected.
    if (!aTalk || aTalk != fCurTalk || !IsActiveForm() || !fChatManager->IsConnected())
        return;
    // While a ticket dialog is open the offer waits for the next activation.
    if (aTalk->State() != tsIsFinished || !aTalk->ProposeTrade() || fTicketDialogs->Busy())
        return;
    const TConfirmationStatus status = aTalk->ConfirmationStatus();
    // Agreed means both ctWeAgreed and ctTheyAgreed are present. One side alone counts as
    // unconfirmed.
    const bool agreed = status.Contains(ctWeAgreed) && status.Contains(ctTheyAgreed);
    // A deal both sides confirmed is being captured by itself: a new ticket offered before its trade
    // is back would capture it twice. The trade's arrival offers it again.
    if (agreed && aTalk->CapturedTrades().empty())
        return;
    // Every return above leaves the propose flag set, so a skipped offer stays pending for a later
    // call. From here the flag is cleared whether or not a dialog follows. Example: an agreed talk
    // with one captured trade and TicketForConfirmedCalls off is marked done and gets no ticket.
    aTalk->SetProposeTrade(false);
    const TNotifications& options = SettingsInstance().Notifications();
    if (agreed ? options.TicketForConfirmedCalls() : options.TicketForUnconfirmedCalls())
        fTicketDialogs->PostForTalk(aTalk);
}

// ---- the current talk

TKoviChatTalk* TMainForm::FocusedTalk()
{
    // The view reports a const talk. fEvents maps it to the manager's talk, which may be null.
    return fEvents->ResolveTalk(fPages->Talks()->FocusedTalk());
}

void TMainForm::FollowFocusedTalk()
{
    SetCurrentTalk(FocusedTalk());
}

void TMainForm::SetCurrentTalk(TKoviChatTalk* aTalk)
{
    // Repeated focus signals for the same talk neither re-render it nor re-offer a ticket.
    if (aTalk == fCurTalk)
        return;
    fCurTalk = aTalk;
    // The panel keeps the phrase typed for the talk left, renders the new one and hands its
    // ticket to the ticket frame.
    fTalkPanel->SetTalk(aTalk);
    // The new-event mark is cleared here only while the window is active. Otherwise changeEvent
    // clears it when the window is activated.
    if (aTalk && IsActiveForm()) {
        aTalk->SetNewEventFlag(false);
        TTalksModel* model = fPages->Talks()->TalksModel();
        model->SetNewEvent(model->RowOf(aTalk), false);
    }
    // May offer a ticket for the new talk; ProposeTrade returns at once for null.
    ProposeTrade(aTalk);
}

void TMainForm::RenderCurrentTalk()
{
    // The window forwards transcript, ticket and phrase work to the talk panel.
    fTalkPanel->RenderTalk();
}

void TMainForm::AppendTalkItem(const QString& aText, TTalkItemType aType, const QDateTime& aTime)
{
    fTalkPanel->AppendTalkItem(aText, aType, aTime);
}

void TMainForm::ReloadTicket()
{
    fTalkPanel->ReloadTicket();
}

void TMainForm::UpdateTicketFrameEnabled()
{
    fTalkPanel->UpdateTicketFrameEnabled();
}

void TMainForm::FocusPhrase()
{
    fTalkPanel->FocusPhrase();
}

void TMainForm::ClearPhraseIfEqual(const QString& aText)
{
    fTalkPanel->ClearPhraseIfEqual(aText);
}

void TMainForm::TalkButtonClicked(const TKoviChatTalk* aTalk, int aButton)
{
    // A row whose talk can no longer be resolved ignores its button.
    TKoviChatTalk* talk = fEvents->ResolveTalk(aTalk);
    if (!talk)
        return;
    // The clicked row is focused first, so the focus signal makes its talk current before a named
    // action acts on it.
    fPages->Talks()->FocusSourceRow(fPages->Talks()->TalksModel()->RowOf(talk));
    switch (TTalkButton(aButton)) {
    // Answer and hang-up go through the window's actions by name and are subject to their enabled
    // checks.
    case tbtAnswer: RunAction(QStringLiteral("AcceptCallAction")); break;
    case tbtHangUp: RunAction(QStringLiteral("StopTalkAction")); break;
    case tbtMoveToBlotter: MoveToBlotter(talk); break;
    }
}

// ---- the talk toolbar's window side

void TMainForm::Contact()
{
    // From the contacts: the focused firm; elsewhere the dialog chooses among the firms online.
    if (fPages->Firms()->isAncestorOf(QApplication::focusWidget()))
        fContacts->BeginNegotiation();
    else
        NewCall(this, fChatManager, QString());
}

void TMainForm::PassAbbrKey()
{
    // F12 reaches the talk controller the way the dealer's key would.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    // Sent directly to the phrase edit and handled before this call returns. No key release
    // follows.
    QApplication::sendEvent(fTalkPanel->PhraseEdit(), &press);
}

void TMainForm::MoveToBlotter(TKoviChatTalk* aTalk)
{
    TTalksView* view = fPages->Talks();
    TTalksModel* model = view->TalksModel();
    const int row = model->RowOf(aTalk);
    // A talk that is not in the list is left alone.
    if (row < 0)
        return;
    // The comment is saved before the row, and with it possibly the current talk, goes.
    if (aTalk == fCurTalk)
        fTalkPanel->SavePrivateComment();
    // Example: removing row 4 of 5 leaves 4 rows, and row 3, the new last row, takes the focus.
    model->RemoveRow(row);
    // Another row takes the focus, and with it becomes the current talk.
    if (view->FocusedSourceRow() < 0 && model->rowCount() > 0)
        view->FocusSourceRow(qMin(row, model->rowCount() - 1));
    FollowFocusedTalk();
}

void TMainForm::ShowPrintPreview() {}

// ---- the dealing keyboard

void TMainForm::RunAction(const QString& aActionName)
{
    // The action is looked up by object name among the window's descendants. An unknown name does
    // nothing.
    QAction* action = findChild<QAction*>(aActionName);
    if (!action)
        return;
    // Enabled states are refreshed first, so a key acts on the present state rather than on the
    // last idle update.
    fPump->Update();
    if (action->isEnabled())
        action->trigger();
}

void TMainForm::MoveTalkFocus(int aDelta)
{
    TTalksView* view = fPages->Talks();
    // Rows are counted in the proxy, so the move follows the sorted and filtered order.
    const int rows = view->Proxy()->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = view->View()->currentIndex();
    // Without a current row, the first row is taken. Otherwise the move stops at either end.
    // Example: with 5 rows and row 4 current, +1 stays on row 4.
    const int row = current.isValid() ? qBound(0, current.row() + aDelta, rows - 1) : 0;
    view->View()->setCurrentIndex(view->Proxy()->index(row, current.isValid() ? current.column() : 0));
    // The phrase box takes the focus back after the move.
    FocusPhrase();
}

void TMainForm::ShowCallsPage()
{
    fPages->ShowCallsPage();
}

void TMainForm::ShowTicketsPage()
{
    fPages->ShowTicketsPage();
}

void TMainForm::MoveFocus(bool aNext)
{
    focusNextPrevChild(aNext);
}

bool TMainForm::HoldsWord()
{
    // True only while the current talk is in tsTalk and holds the word.
    return fCurTalk && fCurTalk->State() == tsTalk && fCurTalk->HasWord();
}

void TMainForm::InsertPhraseText(const QString& aText)
{
    fTalkPanel->InsertPhraseText(aText);
}

void TMainForm::BringToFront()
{
    fAlerts->BringAppToFront();
}

void TMainForm::HandleFxtKeyabordKeyDown(quint16 Key)
{
    // Dealing-keyboard keys are handled by ExecuteDealingKey, with this window as the target of
    // their actions.
    ExecuteDealingKey(Key, *this);
}

void TMainForm::changeEvent(QEvent* event)
{
    TBaseForm::changeEvent(event);
    // Coming to the front: the current talk's news are seen, and a finished talk may offer its ticket.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && fCurTalk) {
        // The news flag is cleared on the talk and on its row, which is looked up again because
        // the list may have been re-sorted.
        fCurTalk->SetNewEventFlag(false);
        TTalksModel* model = fPages->Talks()->TalksModel();
        model->SetNewEvent(model->RowOf(fCurTalk), false);
        ProposeTrade(fCurTalk);
    }
}

// ---- what the window shows

void TMainForm::UpdateCaption()
{
    const QString title = Title();
    // Without a session the caption is the title alone. A connected session adds the firm ID, the
    // firm name once it is known, and the user ID. A session without a connection adds the OffLine
    // text.
    if (!SessionOpened()) {
        setWindowTitle(title);
        return;
    }
    if (fChatManager->IsConnected()) {
        const TKoviChatFirm* firm = fChatManager->ThisFirm();
        if (firm)
            setWindowTitle(QStringLiteral("%1 [%2 %3 - %4]")
                               .arg(title, fChatManager->ThisFirmID(), firm->FirmName(), fChatManager->ThisUserID()));
        else
            setWindowTitle(QStringLiteral("%1 [%2 - %3]").arg(title, fChatManager->ThisFirmID(), fChatManager->ThisUserID()));
        return;
    }
    setWindowTitle(title + u' ' + GetConst(QStringLiteral("OffLine")));
}

void TMainForm::UpdateServerLabels()
{
    QLabel* testLabel = fPages->TestSystemLabel();
    QLabel* prodLabel = fPages->ProdSystemLabel();
    // The server labels show while connected or while a session is open: the test label for a test
    // system, the production label otherwise.
    const bool shown = fChatManager->IsConnected() || SessionOpened();
    const bool test = fChatManager->TestSystem();
    testLabel->setVisible(shown && test);
    prodLabel->setVisible(shown && !test);
    const bool connected = fChatManager->IsConnected();
    // On the header row's own colour: the label's lime and yellow are read against the dark menu colour.
    const QColor background = ColorOf(QStringLiteral("MenuBackground"));
    // Each label is bright while connected and dimmed while not.
    SetLabelColors(testLabel, background, connected ? QColor(0x00, 0xFF, 0x00) : QColor(0x00, 0x80, 0x00));
    SetLabelColors(prodLabel, background, connected ? QColor(0xFF, 0xFF, 0x00) : QColor(0x80, 0x80, 0x00));
    // The status line names the state too, and changes with every state.
    UpdateStateLabel();
}

void TMainForm::UpdateStateLabel()
{
    QString text;
    switch (fChatManager->State()) {
    case msConnecting: text = Text("StateConnecting", "Connecting..."); break;
    case msConnected:
        // %s in the translated text is replaced by the client's host.
        text = Text("StateConnected", "Connected to %s").replace(QStringLiteral("%s"), fChatManager->ChatClient()->Host());
        break;
    case msDisconnecting: text = Text("StateDisconnecting", "Disconnecting..."); break;
    // Any state besides the three named ones shows as not connected.
    default: text = Text("StateDisconnected", "Not connected"); break;
    }
    fStateLabel->setText(text);
}

void TMainForm::Localized()
{
    // fEvents is skipped once the destructor has cleared it.
    LocalizeMainFormTexts(*fPages);
    if (fEvents)
        fEvents->Relocalize();
    UpdateCaption();
    UpdateServerLabels();
}

void TMainForm::Colorize()
{
    // The base colours the window first. The tabs and menu bar then take the scheme's menu
    // colours, and the server labels are redrawn on the new menu background.
    TBaseForm::Colorize();
    fPages->ColorizeTabs();
    menuBar()->setPalette([this] {
        QPalette p = menuBar()->palette();
        p.setColor(QPalette::Window, ColorOf(QStringLiteral("MenuBackground")));
        p.setColor(QPalette::Button, ColorOf(QStringLiteral("MenuBackground")));
        p.setColor(QPalette::WindowText, ColorOf(QStringLiteral("MenuText")));
        p.setColor(QPalette::ButtonText, ColorOf(QStringLiteral("MenuText")));
        return p;
    }());
    // Auto-fill makes the menu bar paint its Window colour.
    menuBar()->setAutoFillBackground(true);
    UpdateServerLabels();
}
