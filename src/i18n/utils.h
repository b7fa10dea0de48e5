#pragma once
// The standard message boxes: modal, with button captions from the message table.

#include <QMessageBox>
#include <QString>

#include <memory>

class QWidget;

// A box of the given kind with one button captioned "CloseButton", the default one.
std::unique_ptr<QMessageBox> CreateMsgBox(QMessageBox::Icon Icon, const QString& Title, const QString& Text,
                                          QWidget* Parent = nullptr);
// A question with the buttons "YesButton" and "NoButton"; Escape and closing answer No.
std::unique_ptr<QMessageBox> CreateYesNoBox(const QString& Title, const QString& Text,
                                            QMessageBox::StandardButton DefaultButton, QWidget* Parent = nullptr);
// Which of Yes and No a finished question box was answered with.
QMessageBox::StandardButton YesNoAnswer(const QMessageBox& Box);

// The help context is kept for callers; there is no help system to show it.
void ShowErrorMsg(const QString& Title, const QString& Text, int HelpContext = 0);
void ShowInfoMsg(const QString& Title, const QString& Text, int HelpContext = 0);
void ShowWarningMsg(const QString& Title, const QString& Text, int HelpContext = 0);
// Returns QMessageBox::Yes or QMessageBox::No.
QMessageBox::StandardButton AskYesNo(const QString& Title, const QString& Text,
                                     QMessageBox::StandardButton DefaultButton = QMessageBox::Yes,
                                     int HelpContext = 0);
