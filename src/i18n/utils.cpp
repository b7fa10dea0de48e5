/*
 * Builds and shows modal message boxes whose button captions come from GetConst instead of Qt's
 * standard buttons. Yes/No boxes tag their custom buttons with a dynamic property, so YesNoAnswer
 * can tell the answer from the clicked button. The Show helpers and AskYesNo parent each box on
 * the active window and block in exec().
 */
#include "i18n/utils.h"

#include "i18n/localize.h"

#include <QApplication>
#include <QPushButton>

namespace {

// Dynamic property holding the QMessageBox::StandardButton value of a custom button, which has no
// standard value of its own.
const char kAnswerProperty[] = "koviAnswer";

void ShowModal(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    CreateMsgBox(icon, title, text, QApplication::activeWindow())->exec();
}

} // namespace

std::unique_ptr<QMessageBox> CreateMsgBox(QMessageBox::Icon Icon, const QString& Title, const QString& Text,
                                          QWidget* Parent)
{
    auto box = std::make_unique<QMessageBox>(Icon, Title, Text, QMessageBox::NoButton, Parent);
    // NoButton above leaves this the only button, used by both Enter and Escape.
    QPushButton* close = box->addButton(GetConst(QStringLiteral("CloseButton")), QMessageBox::AcceptRole);
    box->setDefaultButton(close);
    box->setEscapeButton(close);
    return box;
}

std::unique_ptr<QMessageBox> CreateYesNoBox(const QString& Title, const QString& Text,
                                            QMessageBox::StandardButton DefaultButton, QWidget* Parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, Title, Text, QMessageBox::NoButton, Parent);
    QPushButton* yes = box->addButton(GetConst(QStringLiteral("YesButton")), QMessageBox::YesRole);
    QPushButton* no = box->addButton(GetConst(QStringLiteral("NoButton")), QMessageBox::NoRole);
    yes->setProperty(kAnswerProperty, int(QMessageBox::Yes));
    no->setProperty(kAnswerProperty, int(QMessageBox::No));
    box->setDefaultButton(DefaultButton == QMessageBox::No ? no : yes);
    // Escape answers No, and YesNoAnswer also gives No for a box closed with no button clicked.
    box->setEscapeButton(no);
    return box;
}

QMessageBox::StandardButton YesNoAnswer(const QMessageBox& Box)
{
    // clickedButton is null when the box closed without a button.
    const QAbstractButton* clicked = Box.clickedButton();
    if (clicked && clicked->property(kAnswerProperty).toInt() == int(QMessageBox::Yes))
        return QMessageBox::Yes;
    return QMessageBox::No;
}

void ShowErrorMsg(const QString& Title, const QString& Text, int /*HelpContext*/)
{
    ShowModal(QMessageBox::Critical, Title, Text);
}

void ShowInfoMsg(const QString& Title, const QString& Text, int /*HelpContext*/)
{
    ShowModal(QMessageBox::Information, Title, Text);
}

void ShowWarningMsg(const QString& Title, const QString& Text, int /*HelpContext*/)
{
    ShowModal(QMessageBox::Warning, Title, Text);
}

QMessageBox::StandardButton AskYesNo(const QString& Title, const QString& Text,
                                     QMessageBox::StandardButton DefaultButton, int /*HelpContext*/)
{
    // The box is owned here and is destroyed after its answer has been read.
    const std::unique_ptr<QMessageBox> box = CreateYesNoBox(Title, Text, DefaultButton, QApplication::activeWindow());
    box->exec();
    return YesNoAnswer(*box);
}
