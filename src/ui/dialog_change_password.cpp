/*
 * Builds a form of three password rows and sends the change through the manager once the local
 * checks pass. OkClicked checks the rules, then the code page, then the connection. Only after all
 * three pass does it set the waiting flag, which turns OK off through InputValid, and call
 * ChangePassword. The manager's callback posts the outcome to the event loop. There Answered
 * clears the flag and either shows the error and keeps the dialog open, or shows the result and
 * accepts.
 */
#include "ui/dialog_change_password.h"

#include "core/manager.h"
#include "diag/error.h"
#include "i18n/localize.h"
#include "i18n/translate.h"
#include "i18n/utils.h"
#include "ui/kit/password_edit.h"
#include "ui/password_rules.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>

namespace {

constexpr int kMaxPasswordLength = 128;

} // namespace

TChangePasswordDialog::TChangePasswordDialog(QWidget* parent)
    : TOkCancelDialog(parent)
    , fOldLabel(new QLabel(QStringLiteral("Current password:"), ClientPanel()))
    , fNewLabel(new QLabel(QStringLiteral("New password:"), ClientPanel()))
    , fRepeatLabel(new QLabel(QStringLiteral("Repeat password:"), ClientPanel()))
    , fOld(new TPasswordEdit(ClientPanel()))
    , fNew(new TPasswordEdit(ClientPanel()))
    , fRepeat(new TPasswordEdit(ClientPanel()))
{
    setObjectName(QStringLiteral("ChangePasswordDialog"));
    setWindowTitle(QStringLiteral("Change password"));
    fOldLabel->setObjectName(QStringLiteral("OldLabel"));
    fNewLabel->setObjectName(QStringLiteral("NewLabel"));
    fRepeatLabel->setObjectName(QStringLiteral("RepeatLabel"));
    fOld->setObjectName(QStringLiteral("edOld"));
    fNew->setObjectName(QStringLiteral("edNew"));
    fRepeat->setObjectName(QStringLiteral("edRepeat"));
    auto* form = new QFormLayout(ClientPanel());
    form->setContentsMargins(0, 0, 0, 0);
    const std::pair<QLabel*, TPasswordEdit*> rows[] = {{fOldLabel, fOld}, {fNewLabel, fNew}, {fRepeatLabel, fRepeat}};
    for (const auto& [label, edit] : rows) {
        // Each box holds at most 128 code points, and the buddy lets the label's mnemonic move the
        // focus to its box.
        edit->SetMaxCodePoints(kMaxPasswordLength);
        label->setBuddy(edit);
        form->addRow(label, edit);
    }
    setMinimumWidth(360);
}

void TChangePasswordDialog::Init(TKoviChatManager* Manager)
{
    fManager = Manager;
}

void TChangePasswordDialog::Localized()
{
    // This runs again after every translation, so the code-page warning follows the current
    // language.
    fCodePageText = Translator().Translate(QStringLiteral("TChangePasswordDialog"), QStringLiteral("CodePage"),
                                           QStringLiteral("The password may hold only characters of the Cyrillic "
                                                          "Windows code page."));
}

void TChangePasswordDialog::OkClicked()
{
    // A second OK while a request is out is dropped here as well as by the disabled button.
    if (fWaiting)
        return;
    // The first broken rule is shown and nothing is sent; the connection is not even looked at.
    const TPasswordRule rule = CheckNewPassword(fOld->text(), fNew->text(), fRepeat->text());
    if (rule != prOk) {
        ShowWarningMsg(windowTitle(), PasswordRuleMessage(rule));
        return;
    }
    if (!FitsCodePage(fOld->text()) || !FitsCodePage(fNew->text())) {
        ShowWarningMsg(windowTitle(), fCodePageText);
        return;
    }
    // The rest of the checks run before this one, so an offline dealer still learns about a bad
    // password first.
    if (!fManager || !fManager->IsConnected()) {
        ShowErrorMsg(windowTitle(), GetConst(QStringLiteral("OffLine")));
        return;
    }
    // The dialog may be closed and deleted before the answer comes; the guard lets the queued call
    // skip a dialog that is gone.
    QPointer<TChangePasswordDialog> self(this);
    fWaiting = true;
    UpdateOkButton();
    try {
        // A non-null error means failure: its message goes to Answered as the error and the result
        // is dropped, otherwise the result goes through and the error is empty.
        fManager->ChangePassword(fOld->text(), fNew->text(), [self](const QString& result, const EKoviError* error) {
            // The answer arrives inside the client's dispatch: the boxes wait for the event loop.
            const QString text = error ? error->Message() : result;
            const bool failed = error != nullptr;
            QMetaObject::invokeMethod(
                qApp,
                [self, text, failed] {
                    if (self)
                        self->Answered(failed ? QString() : text, failed ? text : QString());
                },
                Qt::QueuedConnection);
        });
    } catch (const std::exception& e) {
        // When ChangePassword throws, no answer will ever come, so the flag must be cleared here
        // or OK would stay disabled.
        fWaiting = false;
        UpdateOkButton();
        ShowErrorMsg(windowTitle(), ExceptionMessage(e));
    }
}

void TChangePasswordDialog::Answered(const QString& result, const QString& error)
{
    // Both outcomes turn OK back on first; a refusal leaves all three boxes as they were, so the
    // dealer can correct and retry.
    fWaiting = false;
    UpdateOkButton();
    if (!error.isEmpty()) {
        ShowErrorMsg(windowTitle(), error);
        return;
    }
    ShowInfoMsg(windowTitle(), result);
    accept();
}
