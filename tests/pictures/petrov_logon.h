#pragma once
// The answers a scene's window needs to log PETROV on: his password in the logon dialog, then
// "Later" to the password-expiry question the local server asks.

#include "i18n/localize.h"
#include "support/modal_answer.h"
#include "ui/dialog_logon.h"
#include "ui/kit/password_edit.h"

#include <QPushButton>

inline void AnswerPetrovLogon(TModalAnswer& answers)
{
    answers.Then([](QWidget* modal) {
        if (auto* logon = qobject_cast<TLogonDialog*>(modal)) {
            logon->Password()->setText(QStringLiteral("petrov1"));
            logon->OkButton()->click();
        }
    });
    answers.Then(TModalAnswer::Press(GetConst(QStringLiteral("PwdChangeLater"))));
}
