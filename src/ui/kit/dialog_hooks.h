#pragma once
// How the program runs its file dialogs, replaceable in tests: a test answers a file dialog
// without a person in front of it (select a file, accept), and restores the default afterwards.

#include <QFileDialog>

#include <functional>

// Runs the dialog modally and returns its result (QDialog::Accepted or Rejected).
using TFileDialogRunner = std::function<int(QFileDialog& dialog)>;

// Null restores exec().
void SetFileDialogRunner(TFileDialogRunner runner);
int RunFileDialog(QFileDialog& dialog);
