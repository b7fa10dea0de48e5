/*
 * Holds one process-wide file-dialog runner; RunFileDialog calls it when set and the dialog's own
 * exec() otherwise.
 */
#include "ui/kit/dialog_hooks.h"

namespace {

TFileDialogRunner& Runner()
{
    static TFileDialogRunner runner;
    return runner;
}

} // namespace

void SetFileDialogRunner(TFileDialogRunner runner)
{
    Runner() = std::move(runner);
}

int RunFileDialog(QFileDialog& dialog)
{
    return Runner() ? Runner()(dialog) : dialog.exec();
}
