/*
 * Runs the process-wide data module and the start-up race between a 3-second logon timer and the
 * published-version check. MainFormOnShowing starts both, and whichever finishes first starts the
 * logon, at most once. When the check finds a newer version, the timer is stopped and an upgrade
 * box is shown. If the dealer opens the download address, the main window is told to close and no
 * logon follows. The module also owns the securities table and a sound-file dialog made on first
 * use.
 */
#include "ui/datamodule.h"

#include "core/manager.h"
#include "i18n/localize.h"
#include "i18n/translate.h"
#include "i18n/utils.h"
#include "ui/kit/dialog_hooks.h"
#include "ui/securities_model.h"
#include "ui/update_check.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

namespace {

TChatDataModule* gInstance = nullptr;

// Deployment values; a site sets them in the user store, group "Update".
const QString kDefaultUpdateServer = QStringLiteral("https://update.kovi-dealing.example");
const QString kDefaultMakerSite = QStringLiteral("https://www.kovi-dealing.example");

QString ApplicationTitle()
{
    return QApplication::applicationDisplayName();
}

// The data module's own texts live in its language section.
QString Text(const char* key, const char* english)
{
    return Translator().Translate(QStringLiteral("TChatDataModule"), QString::fromLatin1(key), QString::fromUtf8(english));
}

} // namespace

TChatDataModule::TChatDataModule(QObject* parent)
    : QObject(parent)
    , fSecsDataSet(new TSecsTableModel(this))
    , fLogonTimer(new QTimer(this))
    , fUpdateTimeoutMs(update_rules::kRequestTimeoutMs)
{
    setObjectName(QStringLiteral("ChatDataModule"));
    fLogonTimer->setObjectName(QStringLiteral("LogonTimer"));
    fLogonTimer->setInterval(3000);
    fLogonTimer->setSingleShot(true);
    // The lambda restarts nothing; StartLogon guards against a second logon.
    connect(fLogonTimer, &QTimer::timeout, this, [this] {
        fLogonTimer->stop();
        StartLogon();
    });
    const QSettings store(QStringLiteral("KOVI"), QStringLiteral("Dealing"));
    // The values are trimmed, so a blank server setting turns into an empty string, which disables
    // the check.
    fUpdateServer = store.value(QStringLiteral("Update/Server"), kDefaultUpdateServer).toString().trimmed();
    fMakerSite = store.value(QStringLiteral("Update/Site"), kDefaultMakerSite).toString().trimmed();
    // The most recently made module becomes the instance; the destructor clears it only if it is
    // still this one.
    gInstance = this;
}

TChatDataModule::~TChatDataModule()
{
    // A pending version request is cancelled with the check (its owner is this object).
    if (fUpdateCheck)
        fUpdateCheck->Cancel();
    if (gInstance == this)
        gInstance = nullptr;
}

TChatDataModule* TChatDataModule::Instance()
{
    return gInstance;
}

int TChatDataModule::LoadSecurities(const QByteArray& fileContent)
{
    // Close empties the table, so the file replaces the earlier securities rather than adding to
    // them.
    fSecsDataSet->Close();
    return fSecsDataSet->LoadFromFile(fileContent);
}

QFileDialog* TChatDataModule::WavOpenDialog()
{
    if (!fWavOpenDialog) {
        // No parent: the unique_ptr alone owns the dialog.
        fWavOpenDialog = std::make_unique<QFileDialog>();
        fWavOpenDialog->setObjectName(QStringLiteral("WavOpenDialog"));
        fWavOpenDialog->setWindowTitle(Text("WavOpenDialog.Title", "Select Sound File"));
        fWavOpenDialog->setNameFilter(Text("WavOpenDialog.Filter", "Sound Files (*.wav)"));
        fWavOpenDialog->setDefaultSuffix(QStringLiteral("wav"));
        fWavOpenDialog->setFileMode(QFileDialog::ExistingFile);
        fWavOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    }
    return fWavOpenDialog.get();
}

QString TChatDataModule::SelectSoundFile(QWidget* parent)
{
    QFileDialog* dialog = WavOpenDialog();
    // Parented only while it runs; the two-argument setParent keeps the dialog's window flags,
    // which the one-argument form would reset.
    dialog->setParent(parent, dialog->windowFlags());
    const int result = RunFileDialog(*dialog);
    // Detached again so the dialog is not deleted with the parent, which would leave the
    // unique_ptr dangling.
    dialog->setParent(nullptr, dialog->windowFlags());
    const QStringList files = dialog->selectedFiles();
    // selectedFiles can still hold an earlier choice, so a cancelled dialog must be checked for.
    return result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString();
}

void TChatDataModule::MainFormOnShowing(TKoviChatManager* Manager)
{
    fManager = Manager;
    // The securities file arrives after each logon; the ticket editors look securities up here.
    fManager->OnSecuritiesRead = [this](TKoviChatManager* sender) { LoadSecurities(sender->Securities()); };
    fLogonTimer->start();
    if (fUpdateServer.isEmpty()) {
        // No update server configured: the check ends at once without an offer.
        QMetaObject::invokeMethod(this, [this] { VersionChecked(false, {}, {}); }, Qt::QueuedConnection);
        return;
    }
    if (!fUpdateCheck)
        fUpdateCheck = new TUpdateCheck(this);
    fUpdateCheck->Start(fUpdateServer, [this](bool ok, const QString& version, const QString& address) {
        // Out of the network's notification first: the offer and the logon are modal.
        QMetaObject::invokeMethod(
            this, [this, ok, version, address] { VersionChecked(ok, version, address); }, Qt::QueuedConnection);
    }, fUpdateTimeoutMs);
}

void TChatDataModule::VersionChecked(bool ok, const QString& version, const QString& address)
{
    const bool timerWasActive = fLogonTimer->isActive();
    // Stopped before the possibly modal offer, so the timer cannot start a logon behind it.
    fLogonTimer->stop();
    // A failed request, or a version that is not newer, skips the offer.
    if (ok && update_rules::IsNewerVersion(version, OwnVersion())) {
        const QString download = update_rules::DownloadAddress(address, fMakerSite);
        const QString text = FormatPlaces(GetConst(QStringLiteral("AutoUpdateBody")), {version, download});
        if (SuggestUpgrade(text)) {
            if (OnUpgradeChosen)
                OnUpgradeChosen();
            return;
        }
    }
    // If the timer was no longer active, it had already fired and started the logon. For example,
    // an answer after 5 s finds the logon started at 3 s, while an answer after 1 s starts it at
    // once.
    if (timerWasActive)
        StartLogon();
}

void TChatDataModule::StartLogon()
{
    // Once per program run, whichever of the timer and the version check comes first.
    if (fLogonStarted || !fManager)
        return;
    fLogonStarted = true;
    fManager->Connect();
}

QString TChatDataModule::OwnVersion() const
{
    if (!fOwnVersion.isEmpty())
        return fOwnVersion;
    const QVersionNumber v = QVersionNumber::fromString(QApplication::applicationVersion());
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v.segmentAt(0))
        .arg(v.segmentAt(1))
        .arg(v.segmentAt(2))
        .arg(v.segmentAt(3));
}

void TChatDataModule::SetUrlOpener(TUrlOpener opener)
{
    fUrlOpener = std::move(opener);
}

bool TChatDataModule::SuggestUpgrade(const QString& Msg)
{
    // The address is looked up in the raw message; the button and the link both open that address.
    const QString address = update_rules::FindAddress(Msg);
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("UpgradeBox"));
    box.setTextFormat(Qt::RichText);
    // The message comes partly from the update server: escaped, only the address becomes a link.
    QString body = Msg.toHtmlEscaped();
    if (!address.isEmpty()) {
        const QString escaped = address.toHtmlEscaped();
        // The address is searched in its escaped form, since body is already escaped; an address
        // containing "&" matches as "&amp;".
        body.replace(escaped, QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
    }
    box.setText(QStringLiteral("<b>%1</b><br><br>%2")
                    .arg(GetConst(QStringLiteral("AutoUpdateTitle")).toHtmlEscaped(), body));
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    QPushButton* goTo = box.addButton(GetConst(QStringLiteral("AutoUpdateGoTo")), QMessageBox::AcceptRole);
    goTo->setObjectName(QStringLiteral("GoToButton"));
    goTo->setEnabled(!address.isEmpty());
    QPushButton* close = box.addButton(GetConst(QStringLiteral("CloseButton")), QMessageBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    box.setDefaultButton(close);
    box.setEscapeButton(close);
    bool opened = false;
    // "qt_msgbox_label" is the object name of QMessageBox's text label. If it is not found, the
    // address opens only through the button.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setOpenExternalLinks(false);
        // The link's own target is ignored in favour of address. The box closes only when the open
        // succeeded, so a failure leaves it open after the error box.
        connect(label, &QLabel::linkActivated, &box, [&](const QString&) {
            if (ExecuteCommand(address, true)) {
                opened = true;
                box.done(QMessageBox::Yes);
            }
        });
    }
    box.exec();
    // opened stops a second open after the link has already opened the address.
    if (!opened && box.clickedButton() == goTo)
        opened = ExecuteCommand(address, true);
    return opened;
}

bool TChatDataModule::ExecuteCommand(const QString& Command, bool ReportErrors)
{
    // fromUserInput turns input such as a bare host name into an http address and a local path
    // into a file address.
    const QUrl url = QUrl::fromUserInput(Command);
    // An invalid address fails without calling any opener; a set opener takes the place of the
    // system handler.
    const bool ok = url.isValid() && (fUrlOpener ? fUrlOpener(url) : QDesktopServices::openUrl(url));
    if (!ok && ReportErrors)
        ShowErrorMsg(ApplicationTitle(), QStringLiteral("%1\r\n%2").arg(Command, Text("OpenFailed", "The system could not open it.")));
    return ok;
}
