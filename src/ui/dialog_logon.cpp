/*
 * The logon form takes over the manager's state handler in Init and gives it back in
 * RestoreHandler, which the destructor also calls. OkClicked checks the code page and installs a
 * handler that closes the connecting box once the state is decided, then passes the change on to
 * the saved handler. It then stores the user identifier and runs the connecting box modally.
 * AfterAttempt reads the manager afterwards: connected accepts, an outdated-client error leads to
 * the upgrade offer, and a plain failure shows the not-connected text with any failure reason.
 */
#include "ui/dialog_logon.h"

#include "i18n/translate.h"
#include "i18n/utils.h"
#include "settings/settings.h"
#include "ui/datamodule.h"
#include "ui/dialog_connect.h"
#include "ui/kit/password_edit.h"
#include "ui/password_rules.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

constexpr int kMaxUserIdLength = 12;
constexpr int kMaxPasswordLength = 128;

// Letters become capitals as they are typed (and pasted).
class TUpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Input is never rejected: it is only turned to upper case in place, and the cursor position
    // is left as it is.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

TLogonDialog::TLogonDialog(QWidget* parent)
    : TOkCancelDialog(parent)
    , fPicture(new QLabel(ClientPanel()))
    , fInfo(new QLabel(QStringLiteral("To start working with the system, you must enter your registration name and password."),
                       ClientPanel()))
    , fUserIdLabel(new QLabel(QStringLiteral("User Identifier:"), ClientPanel()))
    , fPasswordLabel(new QLabel(QStringLiteral("Password:"), ClientPanel()))
    , fUserId(new QLineEdit(ClientPanel()))
    , fPassword(new TPasswordEdit(ClientPanel()))
    , fNotConnectedText(QStringLiteral("Connection with KOVI Dealing server is not established"))
{
    setObjectName(QStringLiteral("LogonDialog"));
    setWindowTitle(QStringLiteral("Logon"));
    fPicture->setObjectName(QStringLiteral("Picture"));
    fInfo->setObjectName(QStringLiteral("InfoLabel"));
    fUserIdLabel->setObjectName(QStringLiteral("UserIdLabel"));
    fPasswordLabel->setObjectName(QStringLiteral("PasswordLabel"));
    fUserId->setObjectName(QStringLiteral("UserId"));
    fPassword->setObjectName(QStringLiteral("Password"));

    // Without the data module there is no image, so the picture label is hidden rather than left
    // empty beside the text.
    if (TChatDataModule* module = TChatDataModule::Instance())
        fPicture->setPixmap(module->ImageCollection().Pixmap(QStringLiteral("connect"), true));
    else
        fPicture->hide();
    fInfo->setWordWrap(true);
    fUserId->setMaxLength(kMaxUserIdLength);
    fUserId->setValidator(new TUpperCaseValidator(fUserId));
    fPassword->SetMaxCodePoints(kMaxPasswordLength);
    fUserIdLabel->setBuddy(fUserId);
    fPasswordLabel->setBuddy(fPassword);

    auto* top = new QHBoxLayout;
    top->addWidget(fPicture, 0, Qt::AlignTop);
    top->addWidget(fInfo, 1);
    auto* fields = new QFormLayout;
    fields->addRow(fUserIdLabel, fUserId);
    fields->addRow(fPasswordLabel, fPassword);
    auto* layout = new QVBoxLayout(ClientPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(fields);
    setMinimumWidth(380);

    // Only the identifier drives OK, because InputValid does not look at the password.
    connect(fUserId, &QLineEdit::textChanged, this, &TLogonDialog::UpdateOkButton);
}

TLogonDialog::~TLogonDialog()
{
    // Gives the manager its saved handler back, so the manager does not keep this dialog's handler
    // after the dialog goes.
    RestoreHandler();
}

void TLogonDialog::Init(TKoviChatManager* AChatManager)
{
    // Init may run again for another manager; the previous manager gets its handler back before
    // the new one is taken.
    RestoreHandler();
    fManager = AChatManager;
    if (fManager) {
        fSavedHandler = fManager->OnConStateChanged;
        // Cleared so that the state changes caused by the Disconnect below reach no handler while
        // the dialog waits for input.
        fManager->OnConStateChanged = nullptr;
        fHandlerTaken = true;
        // A connection or attempt already under way is dropped, so that OK starts a fresh attempt.
        if (fManager->State() == msConnecting || fManager->IsConnected())
            fManager->Disconnect();
    }
    fUserId->setText(SettingsInstance().GlobalOptions().LastUserID());
    UpdateOkButton();
}

void TLogonDialog::RestoreHandler()
{
    // fHandlerTaken keeps a handler that was never saved from being written back; a manager that
    // has already gone needs nothing.
    if (fHandlerTaken && fManager)
        fManager->OnConStateChanged = fSavedHandler;
    fHandlerTaken = false;
}

bool TLogonDialog::InputValid() const
{
    // While the connecting box runs, fAttempting keeps OK off, so one attempt cannot start inside
    // another.
    return !fUserId->text().isEmpty() && !fAttempting;
}

void TLogonDialog::Localized()
{
    fNotConnectedText = Translator().Translate(QStringLiteral("TLogonDialog"), QStringLiteral("NotConnected"),
                                               QStringLiteral("Connection with KOVI Dealing server is not established"));
    fCodePageText = Translator().Translate(QStringLiteral("TLogonDialog"), QStringLiteral("CodePage"),
                                           QStringLiteral("The user identifier and the password may hold only "
                                                          "characters of the Cyrillic Windows code page."));
}

void TLogonDialog::showEvent(QShowEvent* event)
{
    TOkCancelDialog::showEvent(event);
    if (fUserId->text().isEmpty())
        fUserId->setFocus();
    else
        fPassword->setFocus();
}

void TLogonDialog::OkClicked()
{
    // Without a manager no attempt is possible, so the dialog closes as cancelled.
    if (!fManager) {
        reject();
        return;
    }
    // A manager that is already connected needs no attempt, and the dialog closes accepted.
    if (fManager->IsConnected()) {
        accept();
        return;
    }
    if (fAttempting)
        return;
    const QString userId = fUserId->text();
    const QString password = fPassword->text();
    if (!FitsCodePage(userId) || !FitsCodePage(password)) {
        ShowErrorMsg(windowTitle(), fCodePageText);
        return;
    }
    QPointer<TLogonDialog> self(this);
    // Taken only once: a retry after a failed attempt keeps the handler saved first rather than
    // saving the previous attempt's wrapper.
    if (!fHandlerTaken) {
        fSavedHandler = fManager->OnConStateChanged;
        fHandlerTaken = true;
    }
    // The wrapper captures the saved handler by value, so each change still reaches it even after
    // the dialog is gone, and the self guard skips the box then.
    fManager->OnConStateChanged = [self, saved = fSavedHandler](TKoviChatManager* sender) {
        // The attempt ends connected or disconnected; "connecting" is announced too and must not
        // close the box before anything was decided.
        const bool decided = sender->IsConnected() || sender->IsDisconnected();
        if (decided && self && self->fConnecting && self->fConnecting->isVisible())
            self->fConnecting->done(QDialog::Accepted);
        if (saved)
            saved(sender);
    };
    // Stored before the attempt, whatever its outcome, because the connecting box reads the
    // identifier back from the options.
    SettingsInstance().GlobalOptions().SetLastUserID(userId);
    // One connecting box per dialog, reused by later attempts; as a child of the dialog it goes
    // with it.
    if (!fConnecting)
        fConnecting = new TConnectInProgressDlg(this);
    fConnecting->ChatManager = fManager;
    fConnecting->Password = password;
    fAttempting = true;
    UpdateOkButton();
    // exec runs a nested event loop, and the dialog may be deleted during it, hence the check of
    // self before any member is touched.
    fConnecting->exec();
    if (!self)
        return;
    fAttempting = false;
    UpdateOkButton();
    AfterAttempt();
}

void TLogonDialog::AfterAttempt()
{
    if (!fManager) {
        reject();
        return;
    }
    if (fManager->IsConnected()) {
        accept();
        return;
    }
    // A manager that is neither connected nor disconnected is left as it is, and no message is
    // shown.
    if (!fManager->IsDisconnected())
        return;
    const QString error = fManager->LastErrMsg();
    // An error starting with kOutdatedClientMark leads to the upgrade offer instead of a message,
    // and the dialog closes only if the dealer takes the offer.
    if (error.startsWith(kOutdatedClientMark)) {
        TChatDataModule* module = TChatDataModule::Instance();
        if (module && module->SuggestUpgrade(error)) {
            fUpgradeChosen = true;
            reject();
        }
        return;
    }
    if (!error.isEmpty())
        return; // the manager has shown it (OnError)
    const QString failure = fConnecting ? fConnecting->FailureText() : QString();
    // A timeout or an empty failure shows only the not-connected text; any other failure, for
    // example "bad host", is added on a new line: text, CR LF, "bad host".
    ShowErrorMsg(windowTitle(), failure.isEmpty() || failure == QLatin1String("timeout")
                                    ? fNotConnectedText
                                    : fNotConnectedText + QStringLiteral("\r\n") + failure);
}
