#include "ui/form_main.h"

#include "core/manager.h"
#include "protocol/client.h"
#include "i18n/localize.h"
#include "i18n/translate.h"
#include "i18n/utils.h"
#include "settings/settings.h"
#include "talk/color_values.h"
#include "talk/colorizer.h"
#include "ui/datamodule.h"
#include "ui/dialog_change_password.h"
#include "ui/dialog_disconnect.h"
#include "ui/dialog_logon.h"
#include "ui/kit/action_update_pump.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

QString Title()
{
    return QApplication::applicationDisplayName();
}

void SetLabelColors(QLabel* label, const QColor& background, const QColor& text)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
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
    BuildMenus();
    BuildHeader();
    fStateLabel = new QLabel(this);
    fStateLabel->setObjectName(QStringLiteral("ConnectionStateLabel"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(fStateLabel, 1);
    ConnectManager();
    if (TChatDataModule* module = TChatDataModule::Instance()) {
        QPointer<TMainForm> self(this);
        module->OnUpgradeChosen = [self] {
            if (self)
                self->CloseForUpgrade();
        };
    }
    UpdateCaption();
    UpdateServerLabels();
    UpdateStateLabel();
    // The own firm's name arrives with the firm list after the logon, and the connecting state
    // raises no manager event: the caption and the status line follow at idle time.
    fPump->Add(this, [this] {
        UpdateCaption();
        UpdateStateLabel();
    });
}

TMainForm::~TMainForm()
{
    // The manager goes with this window; nothing it raises may reach a half-destroyed window.
    fChatManager->LoginDlgFunc = nullptr;
    fChatManager->OnConStateChanged = nullptr;
    fChatManager->OnError = nullptr;
    fChatManager->OnStartSession = nullptr;
    fChatManager->OnLoadParams = nullptr;
    fChatManager->OnSaveParams = nullptr;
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
    // The talk, deal, blotter and ticket actions fill these as their views arrive.
    fActionsMenu = menuBar()->addMenu(QStringLiteral("Actions"));
    fActionsMenu->setObjectName(QStringLiteral("miBlotter"));
    fServiceMenu = menuBar()->addMenu(QStringLiteral("Service"));
    fServiceMenu->setObjectName(QStringLiteral("miService"));
}

void TMainForm::BuildHeader()
{
    fCenterDock = new QWidget(this);
    fCenterDock->setObjectName(QStringLiteral("CenterDock"));
    fHeader = new QWidget(fCenterDock);
    fHeader->setObjectName(QStringLiteral("BlotterPanel"));
    fTestSystemLabel = new QLabel(QStringLiteral(" TEST DEALING SERVER "), fHeader);
    fTestSystemLabel->setObjectName(QStringLiteral("TestSystemLabel"));
    fProdSystemLabel = new QLabel(QStringLiteral(" PRODUCTION DEALING SERVER "), fHeader);
    fProdSystemLabel->setObjectName(QStringLiteral("ProdSystemLabel"));
    for (QLabel* label : {fTestSystemLabel, fProdSystemLabel}) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->hide();
    }
    auto* header = new QHBoxLayout(fHeader);
    header->setContentsMargins(6, 4, 6, 4);
    header->addStretch(1);
    header->addWidget(fTestSystemLabel);
    header->addWidget(fProdSystemLabel);
    auto* layout = new QVBoxLayout(fCenterDock);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fHeader);
    layout->addStretch(1);
    setCentralWidget(fCenterDock);
}

void TMainForm::ConnectManager()
{
    fChatManager->LoginDlgFunc = [this](TKoviChatManager*) { return ShowLogonDialog(); };
    fChatManager->OnConStateChanged = [this](TKoviChatManager*) { ConStateChanged(); };
    fChatManager->OnError = [this](TKoviChatManager* manager) {
        const QString text = manager->LastErrMsg();
        // An outdated client hears it from the logon dialog's update offer.
        if (fLogonDialog && text.startsWith(TLogonDialog::kOutdatedClientMark))
            return;
        QPointer<TMainForm> self(this);
        QMetaObject::invokeMethod(
            this, [self, text] { if (self) ShowErrorMsg(Title(), text); }, Qt::QueuedConnection);
    };
    fChatManager->OnStartSession = [this](TKoviChatManager*, int days, bool& accept) {
        accept = days != 0;
        if (days >= 0) {
            QPointer<TMainForm> self(this);
            QMetaObject::invokeMethod(
                this, [self, days] { if (self) self->PasswordExpiryPrompt(days); }, Qt::QueuedConnection);
        }
    };
    fChatManager->OnLoadParams = [this](TKoviChatManager*) { return LoadParams(); };
    fChatManager->OnSaveParams = [this](TKoviChatManager*) { SaveParams(); };
}

TLogonDialog* TMainForm::LogonDialog() const
{
    return fLogonDialog;
}

TSessionState TMainForm::SessionState() const
{
    TSessionState state;
    state.ExitPending = fExitPending;
    state.Disconnecting = fChatManager->IsDisconnecting();
    state.Connected = fChatManager->IsConnected();
    state.Disconnected = fChatManager->IsDisconnected();
    return state;
}

QString TMainForm::Text(const char* key, const char* english) const
{
    return Translator().Translate(QStringLiteral("TMainForm"), QString::fromLatin1(key), QString::fromUtf8(english));
}

// ---- start-up

void TMainForm::showEvent(QShowEvent* event)
{
    TBaseForm::showEvent(event);
    if (!fAlreadyVisible) {
        fAlreadyVisible = true;
        // After the window is on the screen, not inside its show.
        QMetaObject::invokeMethod(this, &TMainForm::FirstShow, Qt::QueuedConnection);
    }
}

void TMainForm::FirstShow()
{
    if (!fChatManager->LoadParams()) {
        QMessageBox box(QMessageBox::Critical, Text("InitErrorTitle", "KOVI Dealing initialization error"),
                        Text("InitErrorText", "Application will be terminated now."), QMessageBox::Ok, this);
        box.exec();
        QApplication::exit(1);
        return;
    }
    if (TChatDataModule* module = TChatDataModule::Instance())
        module->MainFormOnShowing(fChatManager);
}

bool TMainForm::LoadParams()
{
    TKoviChatSettings& settings = SettingsInstance();
    settings.Positions().SetWorkArea(screen() ? screen()->availableGeometry() : QRect());
    settings.LoadFromFile(TKoviChatSettings::DefaultFileName());
    settings.Positions().MainForm().LoadPosition(this);
    const QString language = settings.VisualOptions().Language();
    if (!language.isEmpty() && language.compare(Translator().Language(), Qt::CaseInsensitive) != 0)
        Translator().SetLanguage(language); // every window follows through the language change
    TKoviChatColorizer& colorizer = ColorizerInstance();
    TKoviChatColorScheme* scheme = colorizer.FindScheme(settings.VisualOptions().ColorScheme());
    if (scheme && scheme != colorizer.Current()) {
        colorizer.SetCurrent(scheme);
        ColorizeAllWindows();
    }
    // The options dialog that would ask for the server belongs to later work: without a server the
    // program cannot start.
    const TGlobalOptions& options = settings.GlobalOptions();
    return !options.DealingServer().trimmed().isEmpty() && !options.DealingService().trimmed().isEmpty();
}

void TMainForm::SaveParams()
{
    TKoviChatSettings& settings = SettingsInstance();
    settings.Positions().MainForm().SavePosition(this);
    try {
        settings.SaveToFile(TKoviChatSettings::DefaultFileName());
    } catch (const std::exception& e) {
        ShowErrorMsg(Title(), QString::fromUtf8(e.what()));
    }
}

// ---- the session

bool TMainForm::ShowLogonDialog()
{
    TLogonDialog dialog(this);
    fLogonDialog = &dialog;
    dialog.Init(fChatManager);
    const bool ok = dialog.exec() == QDialog::Accepted;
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
    if (fChatManager->IsDisconnected())
        fChatManager->Connect();
}

void TMainForm::Logout()
{
    if (fChatManager->IsDisconnected())
        return;
    if (ConfirmQuit(GetConst(QStringLiteral("DoLogout"))))
        EndSession(false);
}

void TMainForm::ShowChangePasswordDialog()
{
    TChangePasswordDialog dialog(this);
    dialog.Init(fChatManager);
    dialog.exec();
}

bool TMainForm::ConfirmQuit(const QString& question)
{
    if (fChatManager->IsDisconnected() || fChatManager->IsDisconnecting())
        return true;
    const int talks = fChatManager->GetActiveTalksCnt(true);
    const QString text = talks == 0
        ? question
        : FormatPlaces(GetConst(QStringLiteral("UnfinishedConversationsExist")), {QString::number(talks), question});
    return AskYesNo(Title(), text) == QMessageBox::Yes;
}

void TMainForm::EndSession(bool RefuseIncoming)
{
    if (fChatManager->IsDisconnected() || fChatManager->IsDisconnecting())
        return;
    fChatManager->StopTalks(RefuseIncoming);
    if (fChatManager->GetActiveTalksCnt(false) == 0)
        fChatManager->Disconnect();
    else
        TDisconnectDlg::DoDisconnect(fChatManager);
}

void TMainForm::CloseForUpgrade()
{
    if (fLogonDialog) {
        // The close waits until the logon dialog's own loop has ended (ShowLogonDialog).
        fCloseAfterLogon = true;
        fLogonDialog->reject();
        return;
    }
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::PasswordExpiryPrompt(int days)
{
    if (days < 0)
        return;
    const bool expired = days == 0;
    QMessageBox box(expired ? QMessageBox::Warning : QMessageBox::Information, Title(),
                    expired ? GetConst(QStringLiteral("PwdExpired"))
                            : FormatPlaces(GetPluralConst(QStringLiteral("PwdAboutToExpire"), {days}),
                                           {QString::number(days)}),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("PasswordExpiryBox"));
    QPushButton* now = box.addButton(GetConst(QStringLiteral("PwdChangeNow")), QMessageBox::AcceptRole);
    QPushButton* later = box.addButton(
        GetConst(expired ? QStringLiteral("CancelButton") : QStringLiteral("PwdChangeLater")), QMessageBox::RejectRole);
    box.setDefaultButton(now);
    box.setEscapeButton(later);
    box.exec();
    bool restart = expired;
    if (box.clickedButton() == now) {
        TChangePasswordDialog dialog(this);
        dialog.Init(fChatManager);
        if (dialog.exec() != QDialog::Accepted)
            restart = true;
    }
    if (restart && !fChatManager->IsDisconnected()) {
        fRelogonPending = true;
        fChatManager->Disconnect();
    }
}

void TMainForm::ConStateChanged()
{
    if (fChatManager->IsDisconnected()) {
        SettingsInstance().GlobalOptions().SetChatServerConfigurable(false);
        if (fExitPending) {
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        } else if (fRelogonPending) {
            fRelogonPending = false;
            QPointer<TMainForm> self(this);
            QMetaObject::invokeMethod(
                this, [self] { if (self) self->fChatManager->Connect(); }, Qt::QueuedConnection);
        }
    } else if (fChatManager->IsConnected()) {
        fSessionOpened = true;
    }
    UpdateCaption();
    UpdateServerLabels();
    UpdateStateLabel();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!fExitPending || !fChatManager->IsDisconnected()) {
        if (!fExitPending && !ConfirmQuit(GetConst(QStringLiteral("PrgDone")))) {
            event->ignore();
            return;
        }
        fExitPending = true;
        if (!fChatManager->IsDisconnected()) {
            // The disconnected state closes the window again, without a second question.
            event->ignore();
            EndSession(false);
            return;
        }
    }
    SaveParams();
    event->accept();
}

// ---- what the window shows

void TMainForm::UpdateCaption()
{
    const QString title = Title();
    if (!fSessionOpened) {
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
    const bool shown = fChatManager->IsConnected() || fSessionOpened;
    const bool test = fChatManager->TestSystem();
    fTestSystemLabel->setVisible(shown && test);
    fProdSystemLabel->setVisible(shown && !test);
    const bool connected = fChatManager->IsConnected();
    const QColor background = ColorOf(QStringLiteral("PageHeaderBackground"));
    SetLabelColors(fTestSystemLabel, background, connected ? QColor(0x00, 0xFF, 0x00) : QColor(0x00, 0x80, 0x00));
    SetLabelColors(fProdSystemLabel, background, connected ? QColor(0xFF, 0xFF, 0x00) : QColor(0x80, 0x80, 0x00));
}

void TMainForm::UpdateStateLabel()
{
    QString text;
    switch (fChatManager->State()) {
    case msConnecting: text = Text("StateConnecting", "Connecting..."); break;
    case msConnected:
        text = Text("StateConnected", "Connected to %s").replace(QStringLiteral("%s"), fChatManager->ChatClient()->Host());
        break;
    case msDisconnecting: text = Text("StateDisconnecting", "Disconnecting..."); break;
    default: text = Text("StateDisconnected", "Not connected"); break;
    }
    fStateLabel->setText(text);
}

void TMainForm::Localized()
{
    UpdateCaption();
    UpdateServerLabels();
    UpdateStateLabel();
}

void TMainForm::Colorize()
{
    TBaseForm::Colorize();
    QPalette palette = fHeader->palette();
    palette.setColor(QPalette::Window, ColorOf(QStringLiteral("PageHeaderBackground")));
    palette.setColor(QPalette::WindowText, ColorOf(QStringLiteral("PageHeaderText")));
    fHeader->setPalette(palette);
    fHeader->setAutoFillBackground(true);
    menuBar()->setPalette([this] {
        QPalette p = menuBar()->palette();
        p.setColor(QPalette::Window, ColorOf(QStringLiteral("MenuBackground")));
        p.setColor(QPalette::Button, ColorOf(QStringLiteral("MenuBackground")));
        p.setColor(QPalette::WindowText, ColorOf(QStringLiteral("MenuText")));
        p.setColor(QPalette::ButtonText, ColorOf(QStringLiteral("MenuText")));
        return p;
    }());
    menuBar()->setAutoFillBackground(true);
    UpdateServerLabels();
}
